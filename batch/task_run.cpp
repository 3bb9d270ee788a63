#include "batch/task_run.h"

#if !defined(__EMSCRIPTEN__)
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#endif

#include <algorithm>
#include <exception>
#include <vector>
#if !defined(__EMSCRIPTEN__)
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include "batch/batchio.h"
#include "batch/digits.h"

namespace {

#if defined(__EMSCRIPTEN__)
constexpr bool threads_unavailable = true;  // the page runs on one thread
#else
constexpr bool threads_unavailable = false;
#endif

int processors_available() {
#if defined(__EMSCRIPTEN__)
    return 1;
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
#endif
}

// Held while the workers start, so that they start with every signal
// blocked: a terminating signal then reaches the calling thread, whose
// handler removes the task's temporary files while no other thread changes
// their list.
class SignalsToTheCaller {
  public:
    SignalsToTheCaller() {
#if !defined(__EMSCRIPTEN__)
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &old_);
#endif
    }
    ~SignalsToTheCaller() {
#if !defined(__EMSCRIPTEN__)
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
#endif
    }
    SignalsToTheCaller(const SignalsToTheCaller&) = delete;
    SignalsToTheCaller& operator=(const SignalsToTheCaller&) = delete;

  private:
#if !defined(__EMSCRIPTEN__)
    sigset_t old_;
#endif
};

#if !defined(__EMSCRIPTEN__)
// The values in flight: a ring of chunks of consecutive values.  Workers
// claim the next chunk while it lies within the window ahead of the one
// being taken, make its pieces and mark it ready; the calling thread takes
// the chunks in order and frees their places.  The window is the only
// state the threads share, and the mutex guards all of it.
class ValueWindow {
  public:
    ValueWindow(std::size_t count, std::size_t chunk, std::size_t places)
        : count_(count), chunk_(chunk), slots_(places) {}

    void work(const std::function<std::string(std::size_t)>& make) {
        for (;;) {
            std::size_t c = 0;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                free_.wait(lock,
                           [&] { return stop_ || next_ >= chunks() || next_ < taken_ + slots_.size(); });
                if (stop_ || next_ >= chunks()) return;
                c = next_++;
            }
            Slot made;
            const std::size_t from = c * chunk_, to = std::min(count_, from + chunk_);
            try {
                for (std::size_t k = from; k < to; ++k) made.pieces.push_back(make(k));
            } catch (...) {
                made.error = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                Slot& slot = slots_[c % slots_.size()];
                slot.pieces = std::move(made.pieces);
                slot.error = made.error;
                slot.ready = true;
            }
            ready_.notify_one();  // only the taking thread waits for it
        }
    }

    // The pieces of chunk c, once made; error: the exception of make for
    // the value after the last piece, if one ended the chunk.
    std::vector<std::string> take(std::size_t c, std::exception_ptr& error) {
        std::unique_lock<std::mutex> lock(mutex_);
        Slot& slot = slots_[c % slots_.size()];
        ready_.wait(lock, [&] { return slot.ready; });
        error = slot.error;
        std::vector<std::string> pieces = std::move(slot.pieces);
        slot = Slot{};
        ++taken_;
        lock.unlock();
        free_.notify_one();  // one place is free: one worker can claim it
        return pieces;
    }

    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        free_.notify_all();
    }

    std::size_t chunks() const { return (count_ + chunk_ - 1) / chunk_; }

  private:
    struct Slot {
        std::vector<std::string> pieces;
        std::exception_ptr error;
        bool ready = false;
    };
    const std::size_t count_, chunk_;
    std::vector<Slot> slots_;
    std::size_t next_ = 0, taken_ = 0;
    bool stop_ = false;
    std::mutex mutex_;
    std::condition_variable free_, ready_;
};

// The three stages: the calling thread publishes prepared values (at most
// places ahead of the one it takes), workers make the pieces of published
// values in any order, the calling thread takes them in order.  The queue and
// the places are the only state the threads share, under one mutex.
class StagedWindow {
  public:
    explicit StagedWindow(std::size_t places) : slots_(places) {}

    bool has_room(std::size_t k) {
        std::lock_guard<std::mutex> lock(mutex_);
        return k < taken_ + slots_.size();
    }

    void publish(std::size_t k, std::string prepared) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            Slot& slot = slots_[k % slots_.size()];
            slot.input = std::move(prepared);
            queue_.push_back(k);
        }
        work_.notify_one();
    }

    void work(const std::function<std::string(std::size_t, std::string&)>& make) {
        for (;;) {
            std::size_t k = 0;
            std::string input;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                work_.wait(lock, [&] { return stop_ || !queue_.empty(); });
                if (stop_) return;
                k = queue_.front();
                queue_.erase(queue_.begin());
                input = std::move(slots_[k % slots_.size()].input);
            }
            std::string piece;
            std::exception_ptr error;
            try {
                piece = make(k, input);
            } catch (...) {
                error = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                Slot& slot = slots_[k % slots_.size()];
                slot.piece = std::move(piece);
                slot.error = error;
                slot.ready = true;
            }
            ready_.notify_one();
        }
    }

    std::string take(std::size_t k) {
        std::unique_lock<std::mutex> lock(mutex_);
        Slot& slot = slots_[k % slots_.size()];
        ready_.wait(lock, [&] { return slot.ready; });
        if (slot.error) std::rethrow_exception(slot.error);
        std::string piece = std::move(slot.piece);
        slot = Slot{};
        ++taken_;
        return piece;
    }

    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        work_.notify_all();
    }

  private:
    struct Slot {
        std::string input, piece;
        std::exception_ptr error;
        bool ready = false;
    };
    std::vector<Slot> slots_;
    std::vector<std::size_t> queue_;
    std::size_t taken_ = 0;
    bool stop_ = false;
    std::mutex mutex_;
    std::condition_variable work_, ready_;
};

// The threads working on a window, started with every signal held for the
// caller; on every way out of the scope the window stops and they are joined.
template <class Window>
class WindowWorkers {
  public:
    template <class Work>
    WindowWorkers(Window& window, std::size_t threads, const Work& work) : window_(window) {
        threads_.reserve(threads);
        const SignalsToTheCaller held;
        for (std::size_t i = 0; i < threads; ++i)
            threads_.emplace_back([&window, &work] { window.work(work); });
    }
    ~WindowWorkers() {
        window_.stop();
        for (std::thread& t : threads_) t.join();
    }
    WindowWorkers(const WindowWorkers&) = delete;
    WindowWorkers& operator=(const WindowWorkers&) = delete;

  private:
    Window& window_;
    std::vector<std::thread> threads_;
};

#endif  // threads

}  // namespace

int task_jobs(const CommandLine& cl, std::size_t count, std::size_t values_for_threads) {
    if (count < 2) return 1;
    if (cl.jobs > 0) return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(cl.jobs), count));
    if (count < values_for_threads) return 1;
    return processors_available();
}

void for_each_value(std::size_t count, const std::function<std::string(std::size_t k)>& make,
                    const std::function<void(std::size_t k, std::string& piece)>& take) {
    for_each_value(count, 1, make, take);
}

void for_each_value(std::size_t count, int jobs, const std::function<std::string(std::size_t k)>& make,
                    const std::function<void(std::size_t k, std::string& piece)>& take) {
    if (jobs <= 1 || count < 2 || threads_unavailable) {
        for (std::size_t k = 0; k < count; ++k) {
            std::string piece = make(k);
            take(k, piece);
        }
        return;
    }
#if !defined(__EMSCRIPTEN__)
    // Chunks of many values keep the lock out of the way; four chunks a
    // thread in flight keep every thread busy while the output is written.
    const auto threads = static_cast<std::size_t>(jobs);
    const std::size_t chunk = std::clamp<std::size_t>(count / (threads * 16), 1, 64);
    ValueWindow window(count, chunk, threads * 4);
    const WindowWorkers workers(window, threads, make);
    for (std::size_t c = 0; c < window.chunks(); ++c) {
        std::exception_ptr error;
        std::vector<std::string> pieces = window.take(c, error);
        for (std::size_t i = 0; i < pieces.size(); ++i) take(c * chunk + i, pieces[i]);
        if (error) std::rethrow_exception(error);
    }
#endif
}

void for_each_value(std::size_t count, int jobs, const std::function<std::string(std::size_t k)>& prepare,
                    const std::function<std::string(std::size_t k, std::string& prepared)>& make,
                    const std::function<void(std::size_t k, std::string& piece)>& take) {
    if (jobs <= 1 || count < 2 || threads_unavailable) {
        for (std::size_t k = 0; k < count; ++k) {
            std::string prepared = prepare(k);
            std::string piece = make(k, prepared);
            take(k, piece);
        }
        return;
    }
#if !defined(__EMSCRIPTEN__)
    const auto threads = static_cast<std::size_t>(jobs);
    StagedWindow window(threads * 2);
    const WindowWorkers workers(window, threads, make);
    std::size_t prepared = 0;
    for (std::size_t k = 0; k < count; ++k) {
        while (prepared < count && window.has_room(prepared)) {
            window.publish(prepared, prepare(prepared));
            ++prepared;
        }
        std::string piece = window.take(k);
        take(k, piece);
    }
#endif
}

int stream_text(TaskRun& run, const std::string& path, std::string_view head,
                const std::function<std::string(std::size_t k)>& piece, std::string_view sep,
                std::string_view tail) {
    OutputStream out(run.outputs, open_output(run.outputs, path));
    const int digits = run.cl.digits;
    out.put(digits ? shorten_numbers(head, digits) : std::string(head));
    const std::size_t count = run.ps.values.size();
    for_each_value(
        count, task_jobs(run.cl, count),
        [&](std::size_t k) { return digits ? shorten_numbers(piece(k), digits) : piece(k); },
        [&](std::size_t k, std::string& text) {
            if (k > 0) out.put(sep);
            out.put(text);
        });
    out.put(tail);
    out.close();
    return exit_code(ExitStatus::ok);
}
