// A fixed number of slots handed out in the order they were asked for: a job
// that finds every slot taken waits in line, and a slot that frees goes to the
// head of the line, never to whoever happens to ask next. Not locked itself:
// its owner holds one lock around every call.
#pragma once
#include <algorithm>
#include <cstddef>
#include <deque>
#include <optional>
#include <utility>

namespace brenzo::live {

template <class Job>
class FifoSlots {
public:
    explicit FifoSlots(int capacity) : capacity_(capacity) {}

    // True when a slot was free and is now the caller's; else `job` waits at
    // the end of the line.
    bool enter(Job job) {
        if (running_ < capacity_) {
            ++running_;
            return true;
        }
        line_.push_back(std::move(job));
        return false;
    }

    // The holder of a slot is done with it: the slot goes to the head of the
    // line, which is returned, or is freed when nobody waits.
    std::optional<Job> pass_on() {
        if (line_.empty()) {
            --running_;
            return std::nullopt;
        }
        std::optional<Job> next(std::move(line_.front()));
        line_.pop_front();
        return next;
    }

    // A waiter that gives up leaves the line; false when it was not in it
    // (it holds a slot already, or never waited).
    bool leave(const Job& job) {
        const auto at = std::find(line_.begin(), line_.end(), job);
        if (at == line_.end()) return false;
        line_.erase(at);
        return true;
    }

    // No slot taken and nobody in line.
    void clear() {
        running_ = 0;
        line_.clear();
    }

    int running() const { return running_; }
    std::size_t waiting() const { return line_.size(); }

private:
    int capacity_;
    int running_ = 0;
    std::deque<Job> line_;
};

}  // namespace brenzo::live
