// The DIALOG statement: a small recursive-descent reader over the script's tokens that
// fills a win16::DialogTemplate, which the platform's own serializer turns into bytes.
#include "rc_dialog.h"

#include <cctype>
#include <map>
#include <optional>

#include "bwcc_styles.h"
#include "dialog_template.h"
#include "rc_compiler.h"
#include "win16.h"

namespace rc {

namespace {

std::string upper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can have.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Names that may stand where a number is expected, in styles and ids alike. Keys must be upper
// case, since numberOf raises the script's word before the lookup; a name missing here is reported
// as unknown.
const std::map<std::string, long>& symbols() {
    static const std::map<std::string, long> table = {
        {"WS_OVERLAPPED", WS_OVERLAPPED},
        {"WS_POPUP", WS_POPUP},
        {"WS_CHILD", WS_CHILD},
        {"WS_VISIBLE", WS_VISIBLE},
        {"WS_DISABLED", WS_DISABLED},
        {"WS_CAPTION", WS_CAPTION},
        {"WS_BORDER", WS_BORDER},
        {"WS_DLGFRAME", WS_DLGFRAME},
        {"WS_SYSMENU", WS_SYSMENU},
        {"WS_TABSTOP", WS_TABSTOP},
        {"WS_GROUP", WS_GROUP},
        {"DS_ABSALIGN", DS_ABSALIGN},
        {"DS_SETFONT", DS_SETFONT},
        {"DS_MODALFRAME", DS_MODALFRAME},
        {"BS_PUSHBUTTON", BS_PUSHBUTTON},
        {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
        {"BS_CHECKBOX", BS_CHECKBOX},
        {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
        {"BS_RADIOBUTTON", BS_RADIOBUTTON},
        {"BS_3STATE", BS_3STATE},
        {"BS_AUTO3STATE", BS_AUTO3STATE},
        {"BS_GROUPBOX", BS_GROUPBOX},
        {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON},
        {"BS_OWNERDRAW", BS_OWNERDRAW},
        {"SS_LEFT", SS_LEFT},
        {"SS_CENTER", SS_CENTER},
        {"SS_RIGHT", SS_RIGHT},
        {"SS_ICON", SS_ICON},
        {"SS_BLACKRECT", SS_BLACKRECT},
        {"SS_GRAYRECT", SS_GRAYRECT},
        {"SS_WHITERECT", SS_WHITERECT},
        {"SS_BLACKFRAME", SS_BLACKFRAME},
        {"SS_GRAYFRAME", SS_GRAYFRAME},
        {"SS_WHITEFRAME", SS_WHITEFRAME},
        {"SS_SIMPLE", SS_SIMPLE},
        {"SS_LEFTNOWORDWRAP", SS_LEFTNOWORDWRAP},
        {"SS_NOPREFIX", SS_NOPREFIX},
        {"ES_LEFT", ES_LEFT},
        {"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
        {"ES_NOHIDESEL", ES_NOHIDESEL},
        {"SBS_HORZ", SBS_HORZ},
        {"SBS_VERT", SBS_VERT},
        {"WS_VSCROLL", WS_VSCROLL},
        {"LBS_NOTIFY", LBS_NOTIFY},
        {"LBS_SORT", LBS_SORT},
        {"BSS_GROUP", BSS_GROUP},
        {"BSS_HDIP", BSS_HDIP},
        {"BSS_VDIP", BSS_VDIP},
        {"BBS_OWNERDRAW", BBS_OWNERDRAW},
        {"BBS_PARENTNOTIFY", BBS_PARENTNOTIFY},
        {"IDOK", IDOK},
        {"IDCANCEL", IDCANCEL},
    };
    return table;
}

// What a short control keyword stands for: the window class, the style bits it adds to
// kControlBase, and whether a text and a comma come before the id.
struct ShortForm {
    const char* className;
    long style;
    bool hasText;
};

// Keyed by the upper-case keyword. A new short form needs just a row here, as long as its operands
// follow the order that shortForm reads.
const std::map<std::string, ShortForm>& shortForms() {
    static const std::map<std::string, ShortForm> table = {
        {"LTEXT", {"STATIC", SS_LEFT | WS_GROUP, true}},
        {"CTEXT", {"STATIC", SS_CENTER | WS_GROUP, true}},
        {"RTEXT", {"STATIC", SS_RIGHT | WS_GROUP, true}},
        {"PUSHBUTTON", {"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, true}},
        {"DEFPUSHBUTTON", {"BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, true}},
        {"CHECKBOX", {"BUTTON", BS_CHECKBOX | WS_TABSTOP, true}},
        {"AUTOCHECKBOX", {"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, true}},
        {"RADIOBUTTON", {"BUTTON", BS_RADIOBUTTON, true}},
        {"AUTORADIOBUTTON", {"BUTTON", BS_AUTORADIOBUTTON, true}},
        {"GROUPBOX", {"BUTTON", BS_GROUPBOX, true}},
        {"EDITTEXT", {"EDIT", ES_LEFT | WS_BORDER | WS_TABSTOP, false}},
        {"SCROLLBAR", {"SCROLLBAR", SBS_HORZ, false}},
        {"LISTBOX", {"LISTBOX", LBS_NOTIFY | WS_BORDER, false}},
    };
    return table;
}

// The starting value of a control's style, not a mask applied at the end, so a NOT term in the
// script can clear these bits too.
constexpr long kControlBase = WS_CHILD | WS_VISIBLE;

// Reads one dialog from a lexer it shares with the caller, filling tmpl_ as it goes. Methods that
// can fail record the error and return false or nullopt, and each caller passes that straight up,
// so nothing is read after a mistake. Use a new reader for each dialog, since the template and the
// error are not reset.
class DialogReader {
  public:
    explicit DialogReader(Lexer& lexer) : lexer_(lexer) {}

    DialogResult read() {
        DialogResult out;
        if (statement()) {
            if (auto bytes = win16::serializeTemplate(tmpl_)) {
                out.bytes.assign(bytes->begin(), bytes->end());
                return out;
            }
            // Range checks happen when the whole template is serialized, so the line given is that
            // of the last token taken, the END, and not that of the offending number.
            fail(line_, "a value of the dialog does not fit its template");
        }
        out.error = error_;
        out.errorLine = errorLine_;
        return out;
    }

  private:
    bool fail(int line, const std::string& message) {
        // The first error is kept, as it is the nearest to the cause. Returning false lets callers
        // write `return fail(...)`.
        if (error_.empty()) {
            error_ = message;
            errorLine_ = line;
        }
        return false;
    }

    Token take() {
        Token t = lexer_.next();
        line_ = t.line;
        return t;
    }

    // `word` must be given in upper case, since only the token's text is raised. A quoted string
    // does not match, because its kind is not Name.
    bool isWord(const Token& t, const char* word) const {
        return t.kind == TokenKind::Name && upper(t.text) == word;
    }

    // The token is used up even when it does not match; that does no harm because a failure ends
    // the reading.
    bool punct(char c) {
        Token t = take();
        if (t.kind == TokenKind::Punct && t.text[0] == c) return true;
        return fail(t.line, std::string("expected '") + c + "' before '" + t.text + "'");
    }

    bool comma() { return punct(','); }

    // Looks without taking, so that an optional operand can be detected and the token after a
    // shorter form is left in place.
    bool peekComma() {
        const Token& t = lexer_.peek();
        return t.kind == TokenKind::Punct && t.text == ",";
    }

    std::optional<long> numberOf(const Token& t) {
        std::string text = t.text;
        try {
            // Nine digits at most keep the value within a 32-bit long: 999999999 fits, while some
            // ten-digit numbers would not.
            if (t.kind == TokenKind::Number && text.size() <= 9) return std::stol(text);
            // Hex numbers are expected as Name tokens. Ten characters allow 0x and up to eight
            // digits.
            if (t.kind == TokenKind::Name && text.size() > 2 && text.size() <= 10 &&
                text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
                std::size_t used = 0;
                const long v = std::stol(text.substr(2), &used, 16);
                // The whole word must be hex: for 0x12G parsing stops after 2 of 3 characters, so
                // it drops to the name lookup and is reported as unknown. An exception from stol
                // ends up there as well.
                if (used == text.size() - 2) return v;
            }
        } catch (const std::exception&) {
        }
        if (t.kind == TokenKind::Name) {
            auto it = symbols().find(upper(text));
            if (it != symbols().end()) return it->second;
            fail(t.line, "unknown name '" + text + "'");
            return std::nullopt;
        }
        fail(t.line, "expected a number before '" + text + "'");
        return std::nullopt;
    }

    // A number, possibly negative.
    std::optional<long> number() {
        Token t = take();
        bool negative = false;
        // The minus sign is a token of its own, so -1 arrives as "-" and then "1". It may stand
        // before a name too.
        if (t.kind == TokenKind::Punct && t.text == "-") {
            negative = true;
            t = take();
        }
        std::optional<long> v = numberOf(t);
        if (v && negative) *v = -*v;
        return v;
    }

    // Reads one number for each target with commas between them but none after the last; the
    // caller takes that one. For `26, 31, 235, 125` it takes seven tokens.
    bool numbers(std::initializer_list<int*> out) {
        bool first = true;
        for (int* target : out) {
            if (!first && !comma()) return false;
            first = false;
            std::optional<long> v = number();
            if (!v) return false;
            *target = static_cast<int>(*v);
        }
        return true;
    }

    // Terms joined by |; NOT term clears bits from `base` and what came before.
    std::optional<long> style(long base) {
        // Terms apply from left to right. With a base holding WS_GROUP, `NOT WS_GROUP` clears that
        // bit, and a later `| WS_GROUP` would set it again.
        long value = base;
        for (;;) {
            bool negate = false;
            if (isWord(lexer_.peek(), "NOT")) {
                take();
                negate = true;
            }
            std::optional<long> term = number();
            if (!term) return std::nullopt;
            value = negate ? (value & ~*term) : (value | *term);
            const Token& t = lexer_.peek();
            // Anything but | ends the style and stays in the lexer, so the caller can check for
            // the comma or the next statement itself.
            if (!(t.kind == TokenKind::Punct && t.text == "|")) return value;
            take();
        }
    }

    std::optional<std::string> text() {
        Token t = take();
        // Unquoted names and numbers count as text too, so a class may be written as SCROLLBAR
        // without quotes.
        if (t.kind == TokenKind::String || t.kind == TokenKind::Name || t.kind == TokenKind::Number)
            return t.text;
        // A Bad token carries its own message, such as "unterminated string", which says more than
        // the general one.
        fail(t.line, t.kind == TokenKind::Bad ? t.text : "expected a text before '" + t.text + "'");
        return std::nullopt;
    }

    bool statement() {
        static const char* options[] = {"PRELOAD",     "LOADONCALL", "FIXED", "MOVEABLE",
                                        "DISCARDABLE", "PURE",       "IMPURE"};
        // Options may come in any order, so passes repeat until one takes nothing. For
        // `DISCARDABLE MOVEABLE` the first pass takes DISCARDABLE, the second MOVEABLE, and the
        // third ends the loop. The options have no effect on the template.
        for (bool again = true; again;) {
            again = false;
            for (const char* o : options) {
                if (isWord(lexer_.peek(), o)) {
                    take();
                    again = true;
                }
            }
        }
        if (!numbers({&tmpl_.x, &tmpl_.y, &tmpl_.cx, &tmpl_.cy})) return false;
        // Bits owed to CAPTION and FONT are gathered apart and merged after the loop. Set directly
        // in tmpl_.style, they would be lost when a STYLE line follows.
        long extra = 0;
        tmpl_.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
        for (;;) {
            Token t = take();
            const std::string word = t.kind == TokenKind::Name ? upper(t.text) : "";
            if (word == "BEGIN" || (t.kind == TokenKind::Punct && t.text == "{")) break;
            if (word == "STYLE") {
                // Starts from 0, so STYLE replaces the default set above instead of adding to it.
                std::optional<long> s = style(0);
                if (!s) return false;
                tmpl_.style = *s;
            } else if (word == "CAPTION") {
                std::optional<std::string> s = text();
                if (!s) return false;
                tmpl_.caption = *s;
                extra |= WS_CAPTION;
            } else if (word == "CLASS") {
                std::optional<std::string> s = text();
                if (!s) return false;
                tmpl_.className = *s;
            } else if (word == "FONT") {
                if (!numbers({&tmpl_.fontSize}) || !comma()) return false;
                std::optional<std::string> s = text();
                if (!s) return false;
                tmpl_.fontName = *s;
                extra |= DS_SETFONT;
            } else {
                // The end of the script lands here as well, its token being neither a Name nor a
                // Punct, so the loop cannot run on without a BEGIN.
                return fail(t.line, "unexpected '" + t.text + "' in the DIALOG statement");
            }
        }
        tmpl_.style |= extra;
        return controls();
    }

    bool controls() {
        for (;;) {
            Token t = take();
            const std::string word = t.kind == TokenKind::Name ? upper(t.text) : "";
            if (word == "END" || (t.kind == TokenKind::Punct && t.text == "}")) return true;
            // Checked before the keywords, so a missing END gets its own message instead of
            // "unknown control".
            if (t.kind == TokenKind::End) return fail(t.line, "DIALOG without END");
            // A fresh item each time, so operands left out, such as an ICON's size, keep the
            // item's defaults and not the previous control's values.
            win16::DialogItem item;
            bool ok = false;
            if (word == "CONTROL") {
                ok = control(item);
            } else if (word == "ICON") {
                ok = icon(item);
            } else if (auto form = shortForms().find(word); form != shortForms().end()) {
                ok = shortForm(form->second, item);
            } else {
                return fail(t.line, "unknown control '" + t.text + "'");
            }
            if (!ok) return false;
            tmpl_.items.push_back(std::move(item));
        }
    }

    bool box(win16::DialogItem& item) { return numbers({&item.x, &item.y, &item.cx, &item.cy}); }

    bool control(win16::DialogItem& item) {
        std::optional<std::string> s = text();
        if (!s || !comma() || !numbers({&item.id}) || !comma()) return false;
        std::optional<std::string> cls = text();
        if (!cls || !comma()) return false;
        // Here the style is required and comes before the box, unlike in the short forms, where it
        // is optional and last.
        std::optional<long> st = style(kControlBase);
        if (!st || !comma() || !box(item)) return false;
        item.text = *s;
        item.className = *cls;
        item.style = static_cast<LONG>(*st);
        return true;
    }

    bool shortForm(const ShortForm& form, win16::DialogItem& item) {
        if (form.hasText) {
            std::optional<std::string> s = text();
            if (!s || !comma()) return false;
            item.text = *s;
        }
        if (!numbers({&item.id}) || !comma() || !box(item)) return false;
        long st = kControlBase | form.style;
        if (peekComma()) {
            take();
            // Passing the form's own bits as the base lets the script remove them: `CTEXT ..., NOT
            // WS_GROUP` ends as kControlBase | SS_CENTER.
            std::optional<long> given = style(st);
            if (!given) return false;
            st = *given;
        }
        item.className = form.className;
        item.style = static_cast<LONG>(st);
        return true;
    }

    bool icon(win16::DialogItem& item) {
        std::optional<std::string> s = text();
        // box() does not serve here because cx and cy may be missing. A style can be given only
        // after both sizes, as a comma after y means that a size follows.
        if (!s || !comma() || !numbers({&item.id}) || !comma() || !numbers({&item.x}) || !comma() ||
            !numbers({&item.y}))
            return false;
        long st = kControlBase | SS_ICON;
        if (peekComma()) {
            take();
            if (!numbers({&item.cx}) || !comma() || !numbers({&item.cy})) return false;
            if (peekComma()) {
                take();
                std::optional<long> given = style(st);
                if (!given) return false;
                st = *given;
            }
        }
        item.text = *s;
        item.className = "STATIC";
        item.style = static_cast<LONG>(st);
        return true;
    }

    // Borrowed, so the lexer must outlive the reader. After END it stands at the next statement,
    // where the caller reads on.
    Lexer& lexer_;
    win16::DialogTemplate tmpl_;
    // Line of the last token taken, for errors found when no token is at hand.
    int line_ = 0;
    std::string error_;
    int errorLine_ = 0;
};

}  // namespace

DialogResult compileDialog(Lexer& lexer) {
    return DialogReader(lexer).read();
}

bool Compiler::dialogStatement(const Token& name) {
    // Carries on with the script's own lexer, which must already be past the DIALOG keyword; the
    // dialog's body is consumed here.
    DialogResult dialog = compileDialog(*lexer_);
    if (!dialog.error.empty()) return fail(dialog.errorLine, dialog.error);
    return add(name, "Dialog", std::move(dialog.bytes));
}

}  // namespace rc
