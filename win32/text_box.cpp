// SPDX-License-Identifier: MIT
#include "win32/text_box.h"

#include <cstdint>
#include <vector>

#include "texts/texts.h"
#include "win32/wide.h"

namespace {

// A dialog template is a sequence of WORDs: the header, its items each DWORD-aligned.
class Template {
  public:
    void Word(std::uint16_t w) { words_.push_back(w); }
    // The low word goes first, since a DWORD in the template is stored little-endian.
    void Dword(std::uint32_t d) {
        Word(static_cast<std::uint16_t>(d & 0xFFFF));
        Word(static_cast<std::uint16_t>(d >> 16));
    }
    // The string's UTF-16 units are followed by a zero word, as the template's strings are
    // terminated inline.
    void Text(const std::wstring& text) {
        for (const wchar_t c : text) Word(static_cast<std::uint16_t>(c));
        Word(0);
    }
    // An odd word count is padded by one word, so that the next structure starts on a 4-byte
    // offset from the template's start.
    void Align() {
        if (words_.size() % 2 != 0) Word(0);
    }
    // One control: style, place in dialog units, id, a predefined class's atom, text.
    void Item(DWORD style, short x, short y, short cx, short cy, int id, std::uint16_t atom,
              const std::wstring& text) {
        Align();
        // Every item gets WS_CHILD and WS_VISIBLE. The extended style written next is always 0.
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        for (const short v : {x, y, cx, cy}) Word(static_cast<std::uint16_t>(v));
        Word(static_cast<std::uint16_t>(id));
        // 0xFFFF followed by a word names the control's class by its predefined atom instead of by
        // a string.
        Word(0xFFFF);
        Word(atom);
        Text(text);
        Word(0);  // no creation data
    }
    // The pointer is valid only while the Template lives and no more words are appended.
    const DLGTEMPLATE* Data() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

  private:
    std::vector<std::uint16_t> words_;
};

// These are the predefined class atoms for the button, edit and static controls that Item takes.
constexpr std::uint16_t ButtonAtom = 0x0080, EditAtom = 0x0081, StaticAtom = 0x0082;

// One Request travels by pointer through lParam. text carries the starting value in and the typed
// line out.
struct Request {
    std::wstring prompt;
    std::wstring text;
};

INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_INITDIALOG: {
            auto* request = reinterpret_cast<Request*>(l);
            // The pointer is stored in DWLP_USER so that the WM_COMMAND handler can reach it
            // later.
            SetWindowLongPtrW(dialog, DWLP_USER, l);
            SetDlgItemTextW(dialog, TextBoxPromptId, request->prompt.c_str());
            SetDlgItemTextW(dialog, TextBoxFieldId, request->text.c_str());
            const HWND field = GetDlgItem(dialog, TextBoxFieldId);
            // Selecting 0 to -1 selects the whole starting text, so typing replaces it.
            SendMessageW(field, EM_SETSEL, 0, -1);
            SetFocus(field);
            // Returning FALSE keeps Windows from moving the focus to its first tab stop, which
            // would undo SetFocus.
            return FALSE;  // the focus is set
        }
        case WM_COMMAND:
            if (LOWORD(w) == IDOK) {
                auto* request = reinterpret_cast<Request*>(GetWindowLongPtrW(dialog, DWLP_USER));
                const HWND field = GetDlgItem(dialog, TextBoxFieldId);
                // The buffer holds the length plus one for the terminator and is then cut to the
                // count actually copied.
                std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
                text.resize(static_cast<std::size_t>(
                    GetWindowTextW(field, text.data(), static_cast<int>(text.size()))));
                // Only OK writes back. On Cancel, request.text keeps its starting value, and
                // AskTextBox leaves the caller's text alone.
                request->text = text;
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(w) == IDCANCEL) {
                // IDCANCEL arrives for the Cancel button, for Escape and for the caption's close
                // button alike.
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

// Windows' static controls break lines at CR LF.
std::wstring WithCrLf(const std::wstring& text) {
    // Each L'\n' gets an L'\r' before it: "a\nb" becomes "a\r\nb".
    std::wstring out;
    for (const wchar_t c : text) {
        if (c == L'\n') out += L'\r';
        out += c;
    }
    return out;
}

}  // namespace

bool AskTextBox(HWND owner, const std::string& caption, const std::string& prompt,
                std::string& text) {
    Template t;
    // In dialog units of the box's font, which Windows scales with the dpi itself.
    t.Dword(DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    t.Dword(0);
    // The item count must equal the number of Item calls below.
    t.Word(4);  // items
    // The dialog's x, y, width and height in dialog units. With DS_CENTER, Windows centres the
    // box, so the zero position is not used.
    for (const short v : {0, 0, 240, 84}) t.Word(static_cast<std::uint16_t>(v));
    t.Word(0);  // no menu
    t.Word(0);  // the dialog class
    t.Text(Widen(caption));
    // This is the point size that DS_SETFONT requires, followed by the face name.
    t.Word(9);
    // A Japanese face: Windows and Wine's prefix (its replacements) both have it.
    t.Text(L"MS UI Gothic");
    // The items in template order, which is also their tab order: the prompt (30 units high, for a
    // few lines), the field, then OK and Cancel, right-aligned.
    t.Item(SS_LEFT, 7, 7, 226, 30, TextBoxPromptId, StaticAtom, L"");
    t.Item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 42, 226, 13, TextBoxFieldId, EditAtom, L"");
    t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 129, 62, 50, 15, IDOK, ButtonAtom, L"OK");
    t.Item(BS_PUSHBUTTON | WS_TABSTOP, 183, 62, 50, 15, IDCANCEL, ButtonAtom,
           Widen(Japanese(Text::CancelButton)));
    // The prompt gets CR LF line breaks for the static control; the field's text does not.
    Request request{WithCrLf(Widen(prompt)), Widen(text)};
    // This runs its own modal loop and disables owner until EndDialog. The result is EndDialog's
    // value, or -1 when the box could not be made, which also gives false.
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Data(), owner, Proc,
                                                   reinterpret_cast<LPARAM>(&request));
    if (result != IDOK) return false;
    text = Narrow(request.text);
    return true;
}
