/*
 * Keeps the cursor the windows asked for apart from the one displayed, so that the loading state
 * can cover it and later restore it, and turns a show/hide count into backend visibility calls.
 */
#include "user/cursor.h"

#include "core/platform.h"
#include "resource/icons.h"
#include "win16.h"

namespace win16 {

HandleValue CursorState::set(HandleValue hcursor) {
    HandleValue previous = current_;
    if (hcursor == current_ && shown_) return previous;  // moves over one window repeat it
    current_ = hcursor;
    shown_ = true;
    if (!loading_) platform_.backend().setCursor(platform_.icons().cursor(hcursor));
    return previous;
}

void CursorState::setLoading(bool loading) {
    if (loading == loading_) return;
    loading_ = loading;
    const HandleValue shown = loading ? platform_.icons().loadCursor(0, IDC_WAIT) : current_;
    platform_.backend().setCursor(platform_.icons().cursor(shown));
}

int CursorState::show(bool show) {
    bool wasVisible = count_ >= 0;
    count_ += show ? 1 : -1;
    bool visible = count_ >= 0;
    // Only a crossing between 0 and -1 reaches the backend.
    if (visible != wasVisible) platform_.backend().setCursorVisible(visible);
    return count_;
}

}  // namespace win16
