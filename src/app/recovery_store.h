#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillet {

// A copy of a document's unsaved text, kept in the user's state folder so that a crash, a
// kill or a power cut loses at most the last two seconds of typing.
struct RecoveryCopy {
    std::string copyPath;   // the copy's own file
    std::string filePath;   // the document's file, full path; empty for a new document
    long long savedAt = 0;  // when the copy was written, seconds since 1970
    int owner = 0;          // process id of the editor that wrote it
    std::string text;       // the document as Save would write it
};

// $XDG_STATE_HOME/quillet/recovery, or ~/.local/state/quillet/recovery when that variable is
// not set (or not an absolute path); empty when there is no home.
std::string RecoveryFolder();

// `filePath` made absolute, with links followed as far as they exist: how copies name files.
std::string FullFilePath(const std::string& filePath);

// The copy that this process keeps of the file at `filePath`, and of its `serial`th new
// document. Each editor has copies of its own: two editors on one file never share one.
std::string RecoveryCopyForFile(const std::string& folder, const std::string& filePath);
std::string RecoveryCopyForNewDocument(const std::string& folder, int serial);

// The newest copy in `folder` of the file at `filePath`, text included, that no other
// running editor keeps; false when there is none.
bool FindRecoveryCopy(const std::string& folder, const std::string& filePath,
                      RecoveryCopy& copy);

// Writes the copy whole to a temporary file that then replaces `copyPath`, making the
// folders on the way private (mode 0700) where they are missing. False, with the reason in
// plain words in `error`, when it could not be written.
bool WriteRecoveryCopy(const std::string& copyPath, const std::string& filePath,
                       long long savedAt, const std::string& text, std::string& error);

// The copy at `copyPath`, text included; false when there is none or it is not one of ours.
bool ReadRecoveryCopy(const std::string& copyPath, RecoveryCopy& copy);

// Every readable copy in `folder`, newest first, without their texts.
std::vector<RecoveryCopy> ListRecoveryCopies(const std::string& folder);

void RemoveRecoveryCopy(const std::string& copyPath);

// Whether another editor that still runs wrote the copy: its copy is its own business.
bool OwnedByRunningEditor(const RecoveryCopy& copy);

// Writes and removes copies in order on a thread of its own, so that a large document's copy
// never stalls typing. Only the newest pending copy of a path is written; a removal cancels a
// pending write of the same path. The destructor finishes what was asked first.
class RecoveryWriter {
public:
    RecoveryWriter();
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    void Write(const std::string& copyPath, const std::string& filePath, long long savedAt,
               std::string text);
    void Remove(const std::string& copyPath);
    // Waits until everything asked so far is done.
    void Flush();
    // The reason the last write failed, once: empty when nothing new failed since the last
    // call. After a failure, the next failure is reported only after a write succeeded.
    std::string TakeFailure();

private:
    struct Job {
        bool remove = false;
        std::string copyPath;
        std::string filePath;
        long long savedAt = 0;
        std::string text;
    };
    void Run();

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> jobs;
    bool busy = false;
    bool stopping = false;
    bool failing = false;       // the last write failed
    std::string failure;        // not yet taken
    std::thread worker;
};

}  // namespace quillet
