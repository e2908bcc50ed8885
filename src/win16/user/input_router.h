// Turns the backend's raw pointer and key events into window messages: the target window
// (capture, else the topmost enabled window under the point), client coordinates as signed
// 16-bit values in lParam, the button state in wParam, and double clicks for CS_DBLCLKS
// classes. The queue routes each event only when the program takes it, so the target
// follows what the messages before it changed. A left press on a caption bar moves the
// window instead (user/caption_drag.h).
#pragma once

#include <string>

#include "backend.h"
#include "handles.h"
#include "ring_queue.h"
#include "win16.h"

namespace win16 {

class Platform;

struct InputMessage {
    MSG msg;
    std::string text;  // key messages: the characters the key types
};

class InputRouter {
  public:
    explicit InputRouter(Platform& platform) : platform_(platform) {}

    // Appends the messages that `ev` (a pointer or key event) makes to `out`.
    void route(const Event& ev, RingQueue<InputMessage>& out);

  private:
    void pointer(const Event& ev, RingQueue<InputMessage>& out);
    void key(const Event& ev, RingQueue<InputMessage>& out);
    UINT buttonMessage(const Event& ev, HandleValue target, Millis now);
    bool captionDrag(const Event& ev);
    void pressOnFrame(HandleValue target, const Event& ev);

    struct Click {
        HandleValue hwnd = 0;
        int button = 0;
        Millis time = 0;
        Point point;
        bool armed = false;  // the next close press is a double click
    };

    Platform& platform_;
    unsigned buttons_ = 0;  // MK_ flags held
    Click last_;
};

}  // namespace win16
