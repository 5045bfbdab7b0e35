#include "tools/render/batch.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "host/vst_host.h"
#include "tools/common/command_line.h"

namespace tavrenix::render {

namespace {

namespace fs = std::filesystem;
using tavrenix::tools::ToolError;

// The rate the settings are tried at before any input is open; each file's instance is made for
// the file's own.
constexpr double kTrialRate = 44100.0;

// What a worker hands the thread that reports: an input's end.
struct Finished {
    std::size_t item = 0;
    enum class How { Rendered, Failed, Interrupted } how = How::Rendered;
    std::string text;  // the summary line, or why it failed
    std::string clipped;
};

// The files done so far, as a bar on standard error that the next line replaces.
class FileProgress {
public:
    FileProgress(bool shown, std::size_t total) : shown_(shown), total_(total) {}
    ~FileProgress() { clear(); }

    void draw(std::size_t done, std::size_t failed) {
        if (!shown_) return;
        const double part =
            static_cast<double>(done) / static_cast<double>(std::max<std::size_t>(total_, 1));
        std::fprintf(stderr, "\r[%s] %zu of %zu files%s", progressBar(part).c_str(), done, total_,
                     failed > 0 ? (", " + std::to_string(failed) + " failed").c_str() : "");
        std::fflush(stderr);
        drawn_ = true;
    }
    void clear() {
        if (drawn_) clearProgressLine();
        drawn_ = false;
    }

private:
    bool shown_;
    std::size_t total_;
    bool drawn_ = false;
};

// The inputs' queue and the finished renders' mailbox, shared by the workers and the reporter.
class Board {
public:
    explicit Board(std::size_t items) : items_(items) {}

    // The next input to render, or false when there is none or a stop was asked for.
    bool take(std::size_t& item) {
        if (stopRequested.load()) return false;
        item = next_.fetch_add(1);
        return item < items_;
    }
    void post(Finished finished) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            mailbox_.push_back(std::move(finished));
        }
        changed_.notify_one();
    }
    void workerDone() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            --workers_;
        }
        changed_.notify_one();
    }
    void workersStarted(int count) { workers_ = count; }

    // What finished since the last call, waiting a little for something; false once every worker
    // is done and everything was collected.
    bool collect(std::deque<Finished>& out) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(100),
                          [&] { return !mailbox_.empty() || workers_ == 0; });
        out.swap(mailbox_);
        return workers_ > 0 || !out.empty();
    }

private:
    const std::size_t items_;
    std::atomic<std::size_t> next_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Finished> mailbox_;
    int workers_ = 0;
};

void work(const std::vector<BatchItem>& items, const FilePlan& plan, bool frameProgress,
          Board& board) {
    std::size_t item = 0;
    while (board.take(item)) {
        const BatchItem& b = items[item];
        Finished finished;
        finished.item = item;
        // Every file starts from the thread's own modes, as a call with that file alone would,
        // whatever a plug-in's audio left them as.
        const vsthost::FloatingPointModesKept modes;
        try {
            const FileOutcome outcome =
                renderFile(plan, b.input, b.output, *b.format, frameProgress);
            finished.text = outcome.summary;
            finished.clipped = outcome.clipped;
        } catch (const Interrupted&) {
            finished.how = Finished::How::Interrupted;
        } catch (const std::exception& e) {
            finished.how = Finished::How::Failed;
            finished.text = e.what();
        }
        board.post(std::move(finished));
    }
    board.workerDone();
}

}  // namespace

int processorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

std::vector<BatchItem> planBatch(const Batch& batch) {
    std::vector<BatchItem> items;
    std::unordered_map<std::string, std::string> inputOf;  // output name -> the input it is for
    const tavrenix::tools::OutputFormat* named =
        batch.format.empty() ? nullptr : &tavrenix::tools::outputFormatNamed(batch.format);
    for (const std::string& input : batch.inputs) {
        fs::path name = fs::path(input).filename();
        if (name.empty() || name == "." || name == "..") {
            throw UsageError("input " + input + " names a folder, not a sound file");
        }
        if (named != nullptr) name.replace_extension(tavrenix::tools::extensionFor(*named));
        const std::string output = (fs::path(batch.outputFolder) / name).string();
        const auto [where, added] = inputOf.emplace(name.string(), input);
        if (!added) {
            throw UsageError("inputs " + where->second + " and " + input +
                             " would both be written to " + output +
                             "; render them into different folders");
        }
        const auto& format =
            named != nullptr ? *named : tavrenix::tools::outputFormatForPath(output);
        items.push_back({input, output, &format});
    }
    return items;
}

int renderBatch(const Batch& batch, FilePlan plan) {
    const std::vector<BatchItem> items = planBatch(batch);
    {
        auto trial = makePlugin(*plan.source, plan.pluginFile, {kTrialRate, plan.blockSize});
        applySettings(*trial, plan.setup);
        plan.chosenPath = choosePath(plan, *trial);
    }
    std::error_code made, error;
    fs::create_directories(batch.outputFolder, made);
    if (!fs::is_directory(batch.outputFolder, error)) {
        throw ToolError(fs::exists(batch.outputFolder, error)
                            ? "output folder " + batch.outputFolder + " is a file"
                            : "cannot make output folder " + batch.outputFolder + ": " +
                                  made.message());
    }

    std::mutex setupLock;
    plan.setupLock = &setupLock;
    const bool terminal = !plan.quiet && ::isatty(STDERR_FILENO) == 1;
    // A single input shows its frames as a call with it alone does; several show the files done.
    FileProgress progress(terminal && items.size() > 1, items.size());
    Board board(items.size());
    const auto workers = static_cast<std::size_t>(std::clamp<std::size_t>(
        static_cast<std::size_t>(std::max(batch.jobs, 1)), 1, items.size()));
    board.workersStarted(static_cast<int>(workers));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < workers; ++i) {
        threads.emplace_back(work, std::cref(items), std::cref(plan), terminal && items.size() == 1,
                             std::ref(board));
    }

    std::size_t rendered = 0, failed = 0;
    bool interrupted = false;
    std::deque<Finished> finished;
    progress.draw(0, 0);
    while (board.collect(finished)) {
        for (const Finished& f : finished) {
            progress.clear();
            const std::string& input = items[f.item].input;
            if (f.how == Finished::How::Rendered) {
                ++rendered;
                if (!plan.quiet) std::cout << f.text << "\n" << std::flush;
                if (!f.clipped.empty())
                    std::cerr << "tavrenix-render: warning: " << f.clipped << "\n";
            } else if (f.how == Finished::How::Failed) {
                ++failed;
                std::cerr << "tavrenix-render: " << input << ": " << f.text << "\n";
            } else {
                interrupted = true;
            }
        }
        finished.clear();
        progress.draw(rendered + failed, failed);
    }
    for (std::thread& t : threads) t.join();
    progress.clear();

    if (interrupted || (stopRequested.load() && rendered + failed < items.size())) {
        std::cerr << "tavrenix-render: interrupted; " << rendered << " of " << items.size()
                  << " files rendered, the rest were not written\n";
        return kExitInterrupted;
    }
    if (!plan.quiet) std::cout << rendered << " rendered, " << failed << " failed\n";
    return failed > 0 ? tavrenix::tools::kExitFailure : 0;
}

}  // namespace tavrenix::render
