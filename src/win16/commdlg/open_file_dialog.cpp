// How the dialog keeps its state: runOpenFileDialog owns a Session on its stack for as long
// as the modal dialog runs and hands it over in WM_INITDIALOG's lParam; the dialog makes an
// invisible child of a private class whose window data points back at it, so every later
// message finds the session through that child, and it goes with the dialog.
#include "commdlg/open_file_dialog.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "commdlg/file_browser.h"
#include "commdlg/file_filter.h"
#include "controls/control_window.h"
#include "core/platform.h"
#include "dialog/dialog_manager.h"
#include "dialog_template.h"
#include "paths/paths.h"
#include "user/window_manager.h"

namespace win16::commdlg {

namespace {

// sessionOf() looks the hidden child up by this id, so no control of the template may use it.
constexpr int kSessionId = 0x7FF0;
constexpr char kSessionClass[] = "Win16OpenFileSession";
constexpr std::size_t kLongestText = 4096;  // read from the caller's plain C texts

// Working state of one dialog. The caller's structure is held by reference and written only in
// accept(); the members are initialised by position in runOpenFileDialog, so their order matters.
struct Session {
    OPENFILENAME& ofn;
    FileBrowser browser;
    std::vector<FileType> types;
    // In the order of the drive combo's rows, so a row's index is an index here; the same holds
    // for types and the type combo.
    std::vector<char> drives;
    std::string title;
    std::string field;    // what the name field starts with
    std::string pattern;  // the files listed
};

// The link does not own the session, which lives on the stack of runOpenFileDialog; destroying the
// link leaves it alone.
struct SessionLink : WindowData {
    Session* session = nullptr;
};

// Null until init() has attached the link, so openFileProc leaves earlier messages unhandled.
Session* sessionOf(HWND dialog) {
    const SessionLink* link = controls::stateOf<SessionLink>(GetDlgItem(dialog, kSessionId));
    return link ? link->session : nullptr;
}

std::string boundedText(const char* text) {
    // Reads at most kLongestText bytes, so a text without its ending zero is cut there; null gives
    // an empty string.
    return text ? std::string(text, ::strnlen(text, kLongestText)) : std::string();
}

std::string itemText(HWND dialog, int id) {
    const HWND control = GetDlgItem(dialog, id);
    const LRESULT length = control ? SendMessage(control, WM_GETTEXTLENGTH, 0, 0) : 0;
    // One byte more than the length, for the ending zero. A missing control or a negative length
    // still leaves a buffer of one byte.
    std::string text(static_cast<std::size_t>(std::max<LRESULT>(0, length)) + 1, '\0');
    GetDlgItemText(dialog, id, text.data(), static_cast<int>(text.size()));
    // Cuts at the first zero, so the string has the length really written, even if that is less
    // than announced.
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::string selectedItem(HWND dialog, int id) {
    const LRESULT index = SendDlgItemMessage(dialog, id, LB_GETCURSEL, 0, 0);
    // With no selection the index is negative; passing LB_ERR on lets both failures leave by the
    // same test, with an empty string.
    const LRESULT length =
        index < 0 ? LB_ERR : SendDlgItemMessage(dialog, id, LB_GETTEXTLEN, index, 0);
    if (length < 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendDlgItemMessage(dialog, id, LB_GETTEXT, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// --- The template ---------------------------------------------------------------------------

DialogItem item(const char* cls, const char* text, int id, int x, int y, int cx, int cy,
                LONG style) {
    return DialogItem{cls, text, id, x, y, cx, cy, style | WS_VISIBLE};
}

// 264 × 134 units, centred on the screen.
DialogTemplate buildTemplate(const Session& s) {
    DialogTemplate t;
    // DS_ABSALIGN makes x and y count from the screen and not from the owner, as the centring
    // below needs.
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_ABSALIGN;
    t.cx = 264;
    t.cy = 134;
    const int width = dialogUnitsToPixels(t.cx) + 2, height = dialogUnitsToPixels(t.cy) + 21;
    // The centring is done in pixels and then divided back into dialog units. A dialog larger than
    // the screen starts at 0 instead of a negative position.
    t.x = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2) / kDialogUnitPixels;
    t.y = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2) / kDialogUnitPixels;
    t.caption = s.title;
    // Only the file list adds LBS_SORT: refresh() fills the folder list in order, with "[..]"
    // first, and sorting could move that row.
    const LONG list = WS_BORDER | WS_TABSTOP | LBS_NOTIFY;
    t.items = {
        item("STATIC", "File Name:", -1, 6, 6, 90, 9, SS_LEFT),
        item("EDIT", "", kFileNameField, 6, 16, 90, 12, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP),
        item("LISTBOX", "", kFileList, 6, 32, 90, 68, list | LBS_SORT),
        item("STATIC", "Directories:", -1, 106, 6, 92, 9, SS_LEFT),
        item("STATIC", "", kFolderText, 106, 18, 92, 9, SS_LEFT),
        item("LISTBOX", "", kFolderList, 106, 32, 92, 68, list),
        item("STATIC", "List Files of Type:", -1, 6, 104, 90, 9, SS_LEFT),
        item("COMBOBOX", "", kTypeCombo, 6, 114, 90, 80, CBS_DROPDOWNLIST | WS_TABSTOP),
        item("STATIC", "Drives:", -1, 106, 104, 92, 9, SS_LEFT),
        item("COMBOBOX", "", kDriveCombo, 106, 114, 92, 80, CBS_DROPDOWNLIST | WS_TABSTOP),
        item("BUTTON", "OK", IDOK, 208, 6, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP),
        item("BUTTON", "Cancel", IDCANCEL, 208, 24, 50, 14, BS_PUSHBUTTON | WS_TABSTOP),
    };
    // The box exists only without this flag, so init() and accept() test the flag again before
    // they touch it.
    if (!(s.ofn.Flags & OFN_HIDEREADONLY))
        t.items.push_back(item("BUTTON", "Read Only", kReadOnlyBox, 208, 68, 50, 12,
                               BS_AUTOCHECKBOX | WS_TABSTOP));
    return t;
}

// --- Where it starts ------------------------------------------------------------------------

// The platform's current directory, else C:\, else the first drive there is.
void startAtHome(Session& s) {
    char cwd[kLongestText];
    if (::getcwd(cwd, sizeof cwd)) {
        // A directory that no drive maps has no DOS path; the folder then stays empty and the next
        // choices are tried.
        if (auto dos = Platform::current().paths().toDos(cwd, kLongestText)) s.browser.enter(*dos);
    }
    if (s.browser.folder().empty()) s.browser.enter("C:\\");
    for (char d : s.drives) {
        // A failed enter() leaves the folder empty, so the loop goes on to the next drive and ends
        // at the first that can be entered.
        if (!s.browser.folder().empty()) break;
        s.browser.enter(std::string{d, ':', '\\'});
    }
}

// The initial directory, then the directory part of the initial file name, each when it
// names a folder; the field shows the bare name once its directory was taken.
void chooseStart(Session& s) {
    // The order counts: a relative initial directory starts from this folder, and a relative
    // directory in the file name from the one reached by then.
    startAtHome(s);
    const std::string initialDir = boundedText(s.ofn.lpstrInitialDir);
    if (!initialDir.empty()) s.browser.enter(initialDir);
    // lpstrFile must point to a buffer of nMaxFile bytes; no more than that is read, even when no
    // zero ends it.
    const std::string file(s.ofn.lpstrFile, ::strnlen(s.ofn.lpstrFile, s.ofn.nMaxFile));
    s.field = file;
    std::size_t cut = file.find_last_of("\\/");
    // Without a slash, a drive prefix still counts as a directory part: "D:A.TXT" is cut at the
    // colon.
    if (cut == std::string::npos && file.size() >= 2 && file[1] == ':') cut = 1;
    if (cut == std::string::npos) return;
    // A colon is kept and a slash is dropped: "D:A.TXT" gives "D:", and "D:\\X\\A.TXT" gives
    // "D:\\X".
    std::string folder = file.substr(0, cut + (file[cut] == ':' ? 1 : 0));
    // "\\A.TXT" leaves an empty folder, which has to become "\\" to mean the root; a bare "D:"
    // becomes "D:\\".
    if (folder.empty() || (folder.size() == 2 && folder[1] == ':')) folder += '\\';
    // When the folder cannot be entered the field keeps the whole text, so the directory part is
    // not lost and OK interprets it again.
    if (s.browser.enter(folder)) s.field = file.substr(cut + 1);
}

// --- Showing the folder ---------------------------------------------------------------------

void setField(HWND dialog, const std::string& text) {
    SetDlgItemText(dialog, kFileNameField, text.c_str());
}

// Rebuilds both lists and the drive selection from the browser and the pattern. It leaves the name
// field alone, so callers set that themselves.
void refresh(HWND dialog, Session& s) {
    SetDlgItemText(dialog, kFolderText, s.browser.folder().c_str());
    SendDlgItemMessage(dialog, kFileList, LB_RESETCONTENT, 0, 0);
    for (const std::string& f : s.browser.files(s.pattern))
        SendDlgItemMessage(dialog, kFileList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
    SendDlgItemMessage(dialog, kFolderList, LB_RESETCONTENT, 0, 0);
    std::vector<std::string> rows;
    if (!s.browser.atRoot()) rows.push_back("[..]");
    // The brackets are part of the row's text; openSelectedFolder() takes them off again.
    for (const std::string& d : s.browser.folders()) rows.push_back("[" + d + "]");
    for (const std::string& r : rows)
        SendDlgItemMessage(dialog, kFolderList, LB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(r.c_str()));
    // A drive that is not in the list gives -1, which clears the combo's selection.
    const auto drive = std::find(s.drives.begin(), s.drives.end(), s.browser.drive());
    SendDlgItemMessage(dialog, kDriveCombo, CB_SETCURSEL,
                       drive == s.drives.end() ? static_cast<WPARAM>(-1)
                                               : static_cast<WPARAM>(drive - s.drives.begin()),
                       0);
}

// After a move to another folder the field shows the pattern, unless it holds a name.
void moved(HWND dialog, Session& s) {
    const std::string field = itemText(dialog, kFileNameField);
    if (field.empty() || hasWildcards(field)) setField(dialog, s.pattern);
    refresh(dialog, s);
}

void refuse(HWND dialog, const Session& s, const std::string& text) {
    MessageBox(dialog, text.c_str(), s.title.c_str(), MB_OK | MB_ICONHAND);
    // MessageBox handles messages while it is open, so the dialog may be gone when it returns.
    if (!IsWindow(dialog)) return;
    SetFocus(GetDlgItem(dialog, kFileNameField));
    // Selects the whole name, so that typing replaces it.
    SendDlgItemMessage(dialog, kFileNameField, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

// Both length checks come before the first write, so a refused path leaves the caller's structure
// unchanged and the dialog open. The name must be the tail of the path, as the offsets are worked
// out from the two lengths.
void accept(HWND dialog, Session& s, const std::string& path, const std::string& name) {
    OPENFILENAME& ofn = s.ofn;
    // The ending zero needs a byte too: a buffer of 128 takes a path of at most 127 characters.
    if (path.size() >= ofn.nMaxFile) {
        return refuse(dialog, s,
                      path + "\nThis path is too long: at most " +
                          std::to_string(ofn.nMaxFile - 1) + " characters fit.");
    }
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0 && name.size() >= ofn.nMaxFileTitle) {
        return refuse(dialog, s,
                      name + "\nThis file name is too long: at most " +
                          std::to_string(ofn.nMaxFileTitle - 1) + " characters fit.");
    }
    std::memcpy(ofn.lpstrFile, path.c_str(), path.size() + 1);
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0)
        std::memcpy(ofn.lpstrFileTitle, name.c_str(), name.size() + 1);
    // For "D:\\APPS\\READ.ME" the sizes are 15 and 7, so the name starts at 8. Its dot is at 4,
    // which puts the extension at 8 + 4 + 1 = 13.
    ofn.nFileOffset = static_cast<UINT>(path.size() - name.size());
    const std::size_t dot = name.rfind('.');
    // Without a dot the extension offset points at the ending zero. The dot is sought in the name
    // alone, so one in a folder's name does not count.
    ofn.nFileExtension =
        static_cast<UINT>(dot == std::string::npos ? path.size() : ofn.nFileOffset + dot + 1);
    const LRESULT type = SendDlgItemMessage(dialog, kTypeCombo, CB_GETCURSEL, 0, 0);
    // Rows count from zero and nFilterIndex from one; with no row selected the caller's value
    // stays.
    if (type >= 0) ofn.nFilterIndex = static_cast<DWORD>(type + 1);
    if (!(ofn.Flags & OFN_HIDEREADONLY)) {
        // Cleared first, or a flag the caller passed in would survive an unchecked box.
        ofn.Flags &= ~OFN_READONLY;
        if (IsDlgButtonChecked(dialog, kReadOnlyBox)) ofn.Flags |= OFN_READONLY;
    }
    EndDialog(dialog, TRUE);
}

void openSelectedFolder(HWND dialog, Session& s) {
    std::string row = selectedItem(dialog, kFolderList);
    // With no selection the row is empty and stops here; the shortest real row is a one-letter
    // name in its brackets.
    if (row.size() < 3 || row.front() != '[' || row.back() != ']') return;
    row = row.substr(1, row.size() - 2);
    // The name is relative, so enter() reads it from the folder now shown. If the folder has
    // vanished since it was listed, nothing changes.
    const bool went = row == ".." ? s.browser.up() : s.browser.enter(row);
    if (went) moved(dialog, s);
}

void ok(HWND dialog, Session& s) {
    // Enter in the folder list arrives as IDOK too; there it opens the selected folder and the
    // name field is not read.
    if (GetFocus() == GetDlgItem(dialog, kFolderList)) return openSelectedFolder(dialog, s);
    const std::string text = itemText(dialog, kFileNameField);
    const Typed t = s.browser.interpret(text);
    const DWORD flags = s.ofn.Flags;
    switch (t.kind) {
        case Typed::Kind::Folder:  // the field named the folder: now it shows the pattern
            s.browser.enter(t.path);
            setField(dialog, s.pattern);
            return refresh(dialog, s);
        case Typed::Kind::Pattern:
            s.browser.enter(t.path);
            // The typed wildcards replace the pattern of the chosen type until a type is chosen or
            // other wildcards are entered.
            s.pattern = t.name;
            setField(dialog, s.pattern);
            return refresh(dialog, s);
        case Typed::Kind::File:
            return accept(dialog, s, t.path, t.name);
        case Typed::Kind::MissingFile:
            // Without this flag a name that does not exist yet is accepted, as a new file's would
            // be.
            if (flags & OFN_FILEMUSTEXIST)
                return refuse(dialog, s,
                              t.path + "\nFile not found.\nCheck that the file name is right.");
            return accept(dialog, s, t.path, t.name);
        case Typed::Kind::MissingPath:
            // An empty name means a drive's root, which cannot be a file, so it is refused
            // whatever the flags say.
            if (flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST) || t.name.empty())
                return refuse(dialog, s,
                              t.path + "\nPath not found.\nCheck that the path is right.");
            return accept(dialog, s, t.path, t.name);
        case Typed::Kind::Invalid:
            // OK on a blank field does nothing, without a message.
            if (text.find_first_not_of(" \t") == std::string::npos) return;
            return refuse(dialog, s, text + "\nThis is not a valid file name.");
    }
}

void typeChosen(HWND dialog, Session& s) {
    const LRESULT index = SendDlgItemMessage(dialog, kTypeCombo, CB_GETCURSEL, 0, 0);
    // With no types the combo is empty, the index is negative and the pattern stays as it is.
    if (index < 0 || static_cast<std::size_t>(index) >= s.types.size()) return;
    s.pattern = s.types[static_cast<std::size_t>(index)].pattern;
    // A name typed by the user survives the change of type; only an empty field or a pattern is
    // replaced.
    const std::string field = itemText(dialog, kFileNameField);
    if (field.empty() || hasWildcards(field)) setField(dialog, s.pattern);
    refresh(dialog, s);
}

void driveChosen(HWND dialog, Session& s) {
    const LRESULT index = SendDlgItemMessage(dialog, kDriveCombo, CB_GETCURSEL, 0, 0);
    if (index < 0 || static_cast<std::size_t>(index) >= s.drives.size()) return;
    const char letter = s.drives[static_cast<std::size_t>(index)];
    // Choosing the drive already shown keeps the folder, where enter() below would go back to the
    // root.
    if (letter == s.browser.drive()) return;
    if (!s.browser.enter(std::string{letter, ':', '\\'})) {
        refuse(dialog, s, std::string{letter, ':'} + "\nThis drive cannot be read.");
        // The combo already shows the refused drive; this sets it back to the drive of the current
        // folder.
        return refresh(dialog, s);
    }
    moved(dialog, s);
}

void init(HWND dialog, Session& s) {
    // Without WS_VISIBLE and with no size the child never shows. For a child window the menu
    // argument carries its id, by which sessionOf() finds it.
    const HWND holder = CreateWindow(
        kSessionClass, "", WS_CHILD, 0, 0, 0, 0, dialog,
        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kSessionId)), nullptr, nullptr);
    auto link = std::make_unique<SessionLink>();
    link->session = &s;
    controls::attachState(holder, std::move(link));
    for (const FileType& t : s.types)
        SendDlgItemMessage(dialog, kTypeCombo, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(t.description.c_str()));
    // nFilterIndex counts from one: 3 selects row 2, and 0 is taken as the first type. An index
    // past the end falls back to the first type, and an empty list leaves the pattern "*.*".
    const std::size_t type = s.ofn.nFilterIndex > 0 ? s.ofn.nFilterIndex - 1 : 0;
    if (type < s.types.size()) {
        SendDlgItemMessage(dialog, kTypeCombo, CB_SETCURSEL, type, 0);
        s.pattern = s.types[type].pattern;
    } else if (!s.types.empty()) {
        SendDlgItemMessage(dialog, kTypeCombo, CB_SETCURSEL, 0, 0);
        s.pattern = s.types[0].pattern;
    }
    // Wildcards in the initial file name win over the type's pattern, so this comes after the type
    // is chosen.
    if (hasWildcards(s.field)) s.pattern = s.field;
    const auto& roots = Platform::current().settings().drives;
    for (char d : s.drives) {
        // at() finds each letter, as s.drives was taken from a copy of this map.
        const std::string row = std::string{d, ':', ' ', ' '} + roots.at(d);
        SendDlgItemMessage(dialog, kDriveCombo, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(row.c_str()));
    }
    setField(dialog, s.field.empty() ? s.pattern : s.field);
    if (!(s.ofn.Flags & OFN_HIDEREADONLY))
        CheckDlgButton(dialog, kReadOnlyBox, (s.ofn.Flags & OFN_READONLY) ? 1 : 0);
    // Comes last because the file list depends on the pattern settled above and the drive
    // selection on the rows just added.
    refresh(dialog, s);
}

// The notification code sits above the low 32 bits of lParam: 0x0000000200001234 gives 2. The low
// half is dropped.
WORD notification(LPARAM lParam) {
    return static_cast<WORD>(static_cast<std::uint64_t>(lParam) >> 32);
}

void command(HWND dialog, Session& s, int id, WORD code) {
    switch (id) {
        case IDOK:
            return ok(dialog, s);
        case IDCANCEL:
            EndDialog(dialog, FALSE);
            return;
        case kFileList:
            // A double click also copies the row into the field first, because ok() reads the
            // field and not the list.
            if (code == LBN_SELCHANGE || code == LBN_DBLCLK)
                setField(dialog, selectedItem(dialog, kFileList));
            if (code == LBN_DBLCLK) ok(dialog, s);
            return;
        case kFolderList:
            // A single click only selects a folder; opening it takes a double click, or OK while
            // the list has the focus.
            if (code == LBN_DBLCLK) openSelectedFolder(dialog, s);
            return;
        case kTypeCombo:
            if (code == CBN_SELCHANGE) typeChosen(dialog, s);
            return;
        case kDriveCombo:
            if (code == CBN_SELCHANGE) driveChosen(dialog, s);
            return;
        default:
            return;
    }
}

BOOL openFileProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        // lParam is the address runOpenFileDialog passed to dialogBoxIndirect. Returning TRUE
        // leaves the first focus to the dialog manager.
        init(dialog, *reinterpret_cast<Session*>(lParam));
        return TRUE;
    }
    Session* s = sessionOf(dialog);
    // FALSE leaves the message to the dialog's default handling.
    if (!s || msg != WM_COMMAND) return FALSE;
    command(dialog, *s, LOWORD(wParam), notification(lParam));
    return TRUE;
}

LRESULT sessionHolderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The holder needs no behaviour of its own; it is there for the data attached to it.
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void registerSessionClass(Platform& platform) {
    WNDCLASS wc{};
    wc.lpfnWndProc = sessionHolderProc;
    wc.lpszClassName = kSessionClass;
    platform.windows().registerClass(wc);  // fails harmlessly once it is there
}

}  // namespace

BOOL runOpenFileDialog(OPENFILENAME& ofn) {
    Platform& platform = Platform::current();
    registerSessionClass(platform);
    Session s{ofn, FileBrowser(platform.paths(), platform.settings().drives), {}, {}, {}, {}, {}};
    s.types = parseFileTypes(ofn.lpstrFilter);
    // Stays in force when the caller gives no types and the initial name has no wildcards.
    s.pattern = "*.*";
    // Must be set before chooseStart(), which goes through these drives when neither the current
    // directory nor C: can be entered.
    s.drives = s.browser.drives();
    s.title = ofn.lpstrTitle ? boundedText(ofn.lpstrTitle) : std::string(kDefaultTitle);
    chooseStart(s);
    if (s.browser.folder().empty()) return FALSE;  // no drive to browse
    // A handle that is no window here is replaced by null, and the dialog then runs without an
    // owner.
    const HWND owner = controls::windowOf(ofn.hwndOwner) ? ofn.hwndOwner : nullptr;  // ours
    // Returns only when the dialog has ended, so the address of s stays valid for as long as
    // messages use it.
    const int result = dialogBoxIndirect(nullptr, buildTemplate(s), owner, openFileProc,
                                         reinterpret_cast<LPARAM>(&s));
    // accept() ends the dialog with TRUE; any other result, such as Cancel's, is reported as
    // FALSE.
    return result == TRUE ? TRUE : FALSE;
}

}  // namespace win16::commdlg
