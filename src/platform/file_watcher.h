#pragma once

#include <functional>
#include <memory>
#include <string>

namespace quillet {

// Tells when a file may have changed on disk: written, replaced by a rename, deleted or made
// again. It only hints: the handler looks at the file itself. A burst of changes, as a
// program writing a file in pieces makes, is told once, from the event loop.
class TFileWatcher {
public:
    TFileWatcher();
    ~TFileWatcher();
    TFileWatcher(const TFileWatcher&) = delete;
    TFileWatcher& operator=(const TFileWatcher&) = delete;

    // Watches the file at `path` (which need not exist yet) and the folder that holds it;
    // an empty path watches nothing.
    void Watch(const std::string& path);
    void SetOnChange(std::function<void()> handler);

private:
    struct Watcher;
    std::unique_ptr<Watcher> watcher;
};

// Whether a modal dialog or message box is open: what it asks may depend on the document
// staying as it is.
bool ModalDialogOpen();

}  // namespace quillet
