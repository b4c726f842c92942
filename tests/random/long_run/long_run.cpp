// The long run of random editing sessions: new seeds, one after another, until the time is
// up. Sessions are played in child processes (this program started again), a batch of seeds
// each, so that a sanitizer report or a crash ends only the child: the run finds which seed
// it was, cuts the session down to the shortest one that still fails the same way, prints
// it with the seed, and goes on with the next seed.
//
//   random_editing_run [--minutes M] [--seed FIRST] [--steps N] [--batch K] [--failures F]
//
// The time is looked at between batches, so the run ends with the batch that is playing when
// it is up, or after F failing seeds.
//
// The children are started as
//   random_editing_run --play FIRST COUNT STEPS PROGRESS   plays seeds, notes each in PROGRESS
//   random_editing_run --replay FILE                        plays one written session

#include "random/random_editing.h"
#include "random/sanitizer_report.h"
#include "support/state_folder.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace quillet::testing {
namespace {

// Set by Ctrl+C or a termination request: the run stops after the child that is playing
// and prints what it did.
volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int)
{
    stopRequested = 1;
}

// The line a child prints about a failed session, for its parent to read.
const char* const OutcomeMark = "OUTCOME ";

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void PrintOutcome(const Outcome& outcome)
{
    std::cout << OutcomeMark << outcome.step << " " << outcome.kind << "\n"
              << Describe(outcome) << std::endl;
}

int PlaySeeds(unsigned first, unsigned count, int steps, const std::string& progress)
{
    for (unsigned seed = first; seed < first + count; ++seed) {
        std::ofstream(progress, std::ios::trunc) << seed << "\n";
        ReportOnSanitizerDeath("seed " + std::to_string(seed));
        const Outcome outcome = Play(MakeSession(seed, steps));
        if (outcome.failed) {
            PrintOutcome(outcome);
            return 1;
        }
    }
    return 0;
}

int Replay(const std::string& path)
{
    Session session;
    if (!Parse(ReadFile(path), session)) {
        std::cerr << "not a session: " << path << "\n";
        return 2;
    }
    const Outcome outcome = Play(session);
    if (!outcome.failed)
        return 0;
    PrintOutcome(outcome);
    return 1;
}

// What a child's output says went wrong: the outcome it printed, else the sanitizer's
// report, else how it ended.
struct ChildFailure {
    std::string kind;
    int step = -1;
};

ChildFailure ReadFailure(const std::string& log, int status)
{
    ChildFailure failure;
    const size_t mark = log.find(OutcomeMark);
    if (mark != std::string::npos) {
        std::istringstream in(log.substr(mark + std::string(OutcomeMark).size()));
        in >> failure.step;
        std::getline(in >> std::ws, failure.kind);
        return failure;
    }
    for (const char* sanitizer : {"AddressSanitizer: ", "LeakSanitizer: "}) {
        const size_t at = log.find(sanitizer);
        if (at != std::string::npos) {
            std::istringstream in(log.substr(at + std::string(sanitizer).size()));
            std::string what;
            in >> what;
            failure.kind = std::string(sanitizer) + what;
            return failure;
        }
    }
    const size_t ub = log.find("runtime error: ");
    if (ub != std::string::npos) {
        // The first words say what kind of undefined behaviour it was.
        std::istringstream in(log.substr(ub + 15));
        std::string a, b, c;
        in >> a >> b >> c;
        failure.kind = "undefined behaviour: " + a + " " + b + " " + c;
        return failure;
    }
    if (WIFSIGNALED(status))
        failure.kind = "signal " + std::to_string(WTERMSIG(status));
    else
        failure.kind = "exit " + std::to_string(WEXITSTATUS(status));
    return failure;
}

class Children {
public:
    Children()
    {
        char path[4096];
        const ssize_t size = readlink("/proc/self/exe", path, sizeof path - 1);
        self = size > 0 ? std::string(path, static_cast<size_t>(size)) : "random_editing_run";
        folder = QDir::tempPath().toStdString() + "/quillet-random-" + std::to_string(getpid());
        QDir().mkpath(QString::fromStdString(folder));
    }
    ~Children() { QDir(QString::fromStdString(folder)).removeRecursively(); }

    // Runs this program with `arguments`; returns its wait status and leaves its output in
    // `log`.
    int Run(const std::vector<std::string>& arguments, std::string& log)
    {
        const std::string logPath = folder + "/child.log";
        const pid_t child = fork();
        if (child == 0) {
            std::FILE* out = std::freopen(logPath.c_str(), "w", stdout);
            if (out == nullptr || dup2(fileno(stdout), fileno(stderr)) < 0)
                _exit(125);
            std::vector<char*> argv{const_cast<char*>(self.c_str())};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(self.c_str(), argv.data());
            _exit(126);
        }
        int status = 0;
        waitpid(child, &status, 0);
        log = ReadFile(logPath);
        return status;
    }

    std::string Path(const std::string& name) const { return folder + "/" + name; }

private:
    std::string self;
    std::string folder;
};

bool Passed(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int Supervise(double minutes, unsigned seed, int steps, unsigned batch, int maxFailures)
{
    Children children;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double, std::ratio<60>>(minutes);
    long long sessions = 0;
    int failures = 0;
    std::cout << "random editing: seeds from " << seed << ", " << steps
              << " steps a session, for " << minutes << " minutes" << std::endl;
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    while (std::chrono::steady_clock::now() < end && failures < maxFailures && !stopRequested) {
        std::string log;
        const std::string progress = children.Path("progress");
        std::remove(progress.c_str());
        const int status = children.Run({"--play", std::to_string(seed), std::to_string(batch),
                                         std::to_string(steps), progress},
                                        log);
        if (Passed(status)) {
            seed += batch;
            sessions += batch;
            continue;
        }
        if (stopRequested)
            break;  // the child was interrupted with its parent
        // The progress file names the seed that was playing when the child ended.
        unsigned failed = seed;
        std::istringstream(ReadFile(progress)) >> failed;
        sessions += failed - seed + 1;
        const ChildFailure failure = ReadFailure(log, status);
        ++failures;
        std::cout << "\n=== seed " << failed << " fails: " << failure.kind << "\n"
                  << log.substr(0, 4000) << std::endl;

        Session shortest = MakeSession(failed, steps);
        if (failure.step >= 0)
            shortest.steps.resize(static_cast<size_t>(failure.step) + 1);
        int replays = 0;
        const std::string file = children.Path("candidate.session");
        auto stillFails = [&](const Session& candidate) {
            std::ofstream(file, std::ios::binary | std::ios::trunc) << Serialize(candidate);
            std::string replayLog;
            const int replayStatus = children.Run({"--replay", file}, replayLog);
            ++replays;
            return !Passed(replayStatus) &&
                   ReadFailure(replayLog, replayStatus).kind == failure.kind;
        };
        if (!stillFails(shortest)) {
            std::cout << "the failure does not come back when the seed is played alone\n";
        } else {
            shortest = Shrink(shortest, stillFails);
            const std::string kept = "random-editing-seed-" + std::to_string(failed) + ".session";
            std::ofstream(kept, std::ios::binary) << Serialize(shortest);
            std::string replayLog;
            children.Run({"--replay", kept}, replayLog);
            std::cout << "--- shortest session that fails the same way (" << replays
                      << " replays; kept in " << kept << ", replay it with "
                      << "random_editing_run --replay " << kept << "):\n"
                      << Describe(shortest) << replayLog.substr(0, 6000) << std::endl;
        }
        seed = failed + 1;
    }
    const double elapsed =
        std::chrono::duration<double, std::ratio<60>>(std::chrono::steady_clock::now() - start)
            .count();
    std::cout << "\nrandom editing: " << sessions << " sessions (" << sessions * steps
              << " steps) in " << elapsed << " minutes, next seed " << seed << ", " << failures
              << " failing seed(s)" << std::endl;
    return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace quillet::testing

int main(int argc, char** argv)
{
    using namespace quillet::testing;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::tempPath() + "/quillet-runtime-" + QString::number(getuid());
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    // Closing a file stores its folds: never in the user's own state folder.
    UsePrivateStateFolder();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 5 && args[0] == "--play") {
        QApplication application(argc, argv);
        return PlaySeeds(static_cast<unsigned>(std::stoul(args[1])),
                         static_cast<unsigned>(std::stoul(args[2])), std::stoi(args[3]), args[4]);
    }
    if (args.size() == 2 && args[0] == "--replay") {
        QApplication application(argc, argv);
        return Replay(args[1]);
    }
    double minutes = 60;
    unsigned seed = static_cast<unsigned>(std::time(nullptr)) % 1000000 * 1000;
    int steps = 2000;
    unsigned batch = 25;
    int failures = 5;
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--minutes")
            minutes = std::stod(args[i + 1]);
        else if (args[i] == "--seed")
            seed = static_cast<unsigned>(std::stoul(args[i + 1]));
        else if (args[i] == "--steps")
            steps = std::stoi(args[i + 1]);
        else if (args[i] == "--batch")
            batch = static_cast<unsigned>(std::stoul(args[i + 1]));
        else if (args[i] == "--failures")
            failures = std::stoi(args[i + 1]);
        else {
            std::cerr << "usage: random_editing_run [--minutes M] [--seed FIRST] [--steps N]"
                         " [--batch K] [--failures F]\n";
            return 2;
        }
    }
    if (args.size() % 2 != 0) {
        std::cerr << "usage: random_editing_run [--minutes M] [--seed FIRST] [--steps N]"
                     " [--batch K] [--failures F]\n";
        return 2;
    }
    return Supervise(minutes, seed, steps, batch, failures);
}
