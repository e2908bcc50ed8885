// The one message queue of the program's thread, with its timers.
#pragma once

namespace win16 {

class Platform;

class MessageQueue {
public:
    explicit MessageQueue(Platform& platform) : platform_(platform) {}

private:
    Platform& platform_;
};

}  // namespace win16
