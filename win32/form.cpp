// SPDX-License-Identifier: MIT
#include "win32/form.h"

#include <commdlg.h>

#include <exception>
#include <vector>

#include "core/menu.h"
#include "texts/texts.h"
#include "win32/cable_dialog.h"
#include "win32/layout.h"
#include "win32/text_box.h"
#include "win32/toolkit.h"
#include "win32/wide.h"

namespace {

// Menu entries' identifiers: MenuBase + the command.
constexpr int MenuBase = 1000;

// Puts a Win32 main window over WindowCore. The constructor builds the core, shows each radio
// group's first selection, and fills the spectrum's context menu and accelerator table from the
// core's menu table. FormEvents callbacks from window_ go to the core's handlers inside Guarded,
// which shows an escaped exception in a box rather than letting it leave the message handler. The
// Window overrides go the other way, turning the core's requests into controls, menu marks,
// dialogs and child windows. Menu entries, accelerators, MenuCommand and ShowChecked all rely on
// the same id scheme, MenuBase plus the Command value.
constexpr int GroupIds[GroupCount] = {IdRadioGroup1, IdRadioGroup2, IdRadioGroup3, IdRadioGroup4};

// Indexes GroupIds by the Group value without a range check, so the entries must follow the Group
// order.
int IdOf(Group group) {
    return GroupIds[static_cast<int>(group)];
}

// The modifiers come in a fixed order and the key is appended as a character; for example, Ctrl
// and Shift with 'C' give "Ctrl+Shift+C". A key of 0 gives an empty string, so no tab is added.
std::string ShortcutText(const Shortcut& s) {
    if (s.key == 0) return {};
    std::string text;
    if (s.ctrl) text += "Ctrl+";
    if (s.shift) text += "Shift+";
    if (s.alt) text += "Alt+";
    return text + s.key;
}

}  // namespace

// window_ is declared before core_, so it is built first, while core_ is still empty.
Win32Form::Win32Form(HINSTANCE instance) : window_(instance, *this) {
    core_ = std::make_unique<WindowCore>(*this);
    window_.SetImagePixels(core_->Image().Pixels());
    // The group items show the core's first selections; no handler runs while the
    // window is built.
    for (int g = 0; g < GroupCount; ++g)
        window_.SetRadioIndex(GroupIds[g], core_->ItemIndex(static_cast<Group>(g)));

    // The spectrum's context menu and its shortcuts, from the core's table.
    menu_ = CreatePopupMenu();
    // A stack of menus being filled; the back is the current submenu, and EndSubmenu never pops
    // the root.
    std::vector<HMENU> open{menu_};
    std::vector<ACCEL> keys;
    std::wstring pendingTitle;
    for (const MenuItem& item : Menu()) {
        switch (item.kind) {
            case MenuItem::Entry: {
                const int id = MenuBase + static_cast<int>(item.command);
                std::string text = Japanese(item.text);
                // The text after a tab is shown in the menu's shortcut column.
                if (const std::string key = ShortcutText(item.shortcut); !key.empty())
                    text += "\t" + key;
                // The marks the core starts with (the "off" entries of the radio groups).
                const UINT checked = core_->Features.Checked(item.command) ? MF_CHECKED : 0;
                AppendMenuW(open.back(), MF_STRING | checked, static_cast<UINT_PTR>(id),
                            Widen(text).c_str());
                if (item.radioGroup > 0) {
                    // One choice of several: a bullet rather than a tick.
                    MENUITEMINFOW radio{};
                    radio.cbSize = sizeof radio;
                    radio.fMask = MIIM_FTYPE;
                    radio.fType = MFT_STRING | MFT_RADIOCHECK;
                    SetMenuItemInfoW(open.back(), static_cast<UINT>(id), FALSE, &radio);
                }
                // FVIRTKEY makes the key a virtual-key code, and the accelerator's command is the
                // menu id, so a shortcut arrives like its menu entry.
                if (item.shortcut.key != 0) {
                    BYTE flags = FVIRTKEY;
                    if (item.shortcut.ctrl) flags |= FCONTROL;
                    if (item.shortcut.shift) flags |= FSHIFT;
                    if (item.shortcut.alt) flags |= FALT;
                    keys.push_back(
                        {flags, static_cast<WORD>(item.shortcut.key), static_cast<WORD>(id)});
                }
                break;
            }
            case MenuItem::Separator:
                AppendMenuW(open.back(), MF_SEPARATOR, 0, nullptr);
                break;
            case MenuItem::Submenu: {
                HMENU sub = CreatePopupMenu();
                AppendMenuW(open.back(), MF_POPUP, reinterpret_cast<UINT_PTR>(sub),
                            Widen(Japanese(item.text)).c_str());
                open.push_back(sub);
                break;
            }
            case MenuItem::EndSubmenu:
                if (open.size() > 1) open.pop_back();
                break;
        }
    }
    accelerators_ = CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
    // The destructor clears this target before anything else is released.
    SetMessageTarget(window_.Handle(), accelerators_);
}

// The waterfall, made from core_->Features, is released before the core.
Win32Form::~Win32Form() {
    SetMessageTarget(nullptr, nullptr);
    progress_.reset();
    waterfall_.reset();
    core_.reset();
    if (accelerators_ != nullptr) DestroyAcceleratorTable(accelerators_);
    if (menu_ != nullptr) DestroyMenu(menu_);
}

// FormCreate before the window is on screen: the first look has the axes and panel 0.
void Win32Form::Show(int showCommand) {
    // Inside Guarded, an exception from FormCreate is shown in a box and the window still appears.
    Guarded([&] { core_->FormCreate(); });
    window_.Show(showCommand);
}

// The window's font, as its controls have it.
HFONT Win32Form::Font() const {
    // Relies on Button1 having been given the window's font.
    return reinterpret_cast<HFONT>(SendMessageW(window_.Control(IdButton1), WM_GETFONT, 0, 0));
}

template <typename Handler>
void Win32Form::Guarded(Handler handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ShowExceptionBox(window_.Handle(), e.what());
    } catch (...) {
        // An exception that is not a std::exception is shown with empty text.
        ShowExceptionBox(window_.Handle(), "");
    }
}

// --- The user's actions ---------------------------------------------------------------

void Win32Form::ButtonClicked(int id) {
    Guarded([&] {
        if (id == IdButton1) core_->Button1Click();
        if (id == IdButton2) core_->Button2Click();
    });
}

void Win32Form::RadioGroupClicked(int id) {
    // An id that matches no group does nothing; the core gets the index the group shows after the
    // click.
    for (int g = 0; g < GroupCount; ++g)
        if (GroupIds[g] == id)
            Guarded([&] { core_->SelectItem(static_cast<Group>(g), window_.RadioIndex(id)); });
}

void Win32Form::ImageMouseMove(int x, int y) {
    Guarded([&] { core_->Image1MouseMove(x, y); });
}

void Win32Form::ImageMouseLeave() {
    Guarded([&] { core_->Image1MouseLeave(); });
}

void Win32Form::ImageMouseDown(int x, int y, bool shift) {
    Guarded([&] { core_->Image1MouseDown(x, y, shift); });
}

void Win32Form::ImageContextMenu(int screenX, int screenY) {
    // WM_CONTEXTMENU gives -1, -1 when the menu comes from the keyboard; the menu then opens at
    // the image's top-left corner.
    if (screenX == -1 && screenY == -1) {
        POINT p{0, 0};
        ClientToScreen(window_.Control(IdImage1), &p);
        screenX = p.x;
        screenY = p.y;
    }
    // The chosen entry reaches the window as WM_COMMAND carrying its id.
    TrackPopupMenu(menu_, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, screenX, screenY, 0,
                   window_.Handle(), nullptr);
}

void Win32Form::MenuCommand(int command) {
    const int index = command - MenuBase;
    // Ids of other controls, and anything at or beyond MenuBase + CommandCount, are ignored.
    if (index < 0 || index >= CommandCount) return;
    Guarded([&] { core_->MenuChosen(static_cast<Command>(index)); });
}

bool Win32Form::CloseQuery() {
    bool close = false;
    // If the core throws, close stays false and the window stays open.
    Guarded([&] { close = core_->CloseRequest(); });
    return close;
}

// --- What the core shows --------------------------------------------------------------

void Win32Form::ShowSelection(Group group, int index) {
    window_.SetRadioIndex(IdOf(group), index);
}

void Win32Form::ShowGroupEnabled(Group group, bool enabled) {
    window_.EnableControl(IdOf(group), enabled);
}

void Win32Form::ShowButtonEnabled(Button button, bool enabled) {
    window_.EnableControl(button == Button::Start ? IdButton1 : IdButton2, enabled);
}

void Win32Form::ShowPanel(int panel, const std::string& text) {
    window_.SetPanelText(panel, text);
}

void Win32Form::ShowReadout(const std::string& text) {
    window_.SetStaticText(text);
}

void Win32Form::RepaintImage(const Rect& area) {
    // Width and height are turned into right and bottom edges.
    const RECT r{area.left, area.top, area.left + area.width, area.top + area.height};
    window_.RepaintImage(r);
}

// The message loop ends; the window goes once a run in progress has returned.
void Win32Form::Close() {
    PostQuitMessage(0);
}

void Win32Form::ShowMessage(const std::string& text) {
    ::ShowMessage(window_.Handle(), text);
}

void Win32Form::MessageBox(const std::string& text, const std::string& caption) {
    ShowMessageBox(window_.Handle(), text, caption);
}

bool Win32Form::AskYesNo(const std::string& text, const std::string& caption) {
    // Calls the Win32 function explicitly, because the header undefines the MessageBox name.
    return ::MessageBoxW(window_.Handle(), Widen(text).c_str(), Widen(caption).c_str(),
                         MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void Win32Form::ProcessMessages() {
    ::ProcessMessages();
}

void Win32Form::Sleep(int milliseconds) {
    ::Sleep(static_cast<DWORD>(milliseconds));
}

bool Win32Form::QueryPerformanceFrequency(std::int64_t& frequency) {
    return PerformanceFrequency(frequency);
}

bool Win32Form::QueryPerformanceCounter(std::int64_t& count) {
    return PerformanceCounter(count);
}

std::string Win32Form::SaveFileName(const std::string& caption, const std::string& filter) {
    return ::SaveFileName(window_.Handle(), caption, filter);
}

std::string Win32Form::OpenFileName(const std::string& caption, const std::string& filter) {
    return ::OpenFileName(window_.Handle(), caption, filter);
}

bool Win32Form::AskText(const std::string& caption, const std::string& prompt, std::string& text) {
    return AskTextBox(window_.Handle(), caption, prompt, text);
}

// Modal to the main window: while it is up the main window takes no input, though a
// close request reaches the core as ever (which cancels the step and closes afterwards).
bool Win32Form::ChooseCable(const CableDialog& dialog, CableChoice& choice) {
    return CableDialogWindow::Run(GetModuleHandleW(nullptr), window_.Handle(), window_.Dpi(),
                                  Font(), dialog, choice);
}

void Win32Form::BeginProgress(const std::string& caption, const std::string& text, int maximum) {
    // Any earlier progress dialog is gone before the new one is constructed.
    progress_.reset();
    progress_ = std::make_unique<ProgressDialog>(GetModuleHandleW(nullptr), window_.Handle(),
                                                 window_.Dpi(), Font(), caption, text, maximum);
}

bool Win32Form::Progress(int value) {
    // With no progress dialog, the step is told to go on.
    if (!progress_) return true;
    progress_->SetValue(value);
    ::ProcessMessages();
    // Messages are processed first, so a click on Cancel is seen before the check.
    return !progress_->Cancelled();
}

void Win32Form::EndProgress() {
    progress_.reset();
}

void Win32Form::CopyImage(const Canvas& image) {
    CopyPixelsToClipboard(window_.Handle(), image.Pixels(), Canvas::Width, Canvas::Height);
}

void Win32Form::ShowChecked(Command command, bool checked) {
    // MF_BYCOMMAND also searches the submenus, so a single call reaches any entry.
    CheckMenuItem(menu_, static_cast<UINT>(MenuBase + static_cast<int>(command)),
                  MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

Size Win32Form::LevelLabelSize(const std::string& text) {
    HWND image = window_.Control(IdImage1);
    HDC dc = GetDC(image);
    // Uses the same font that ShowLevelLabel gives the label, so the measured size fits it.
    HGDIOBJ old = SelectObject(
        dc, reinterpret_cast<HFONT>(SendMessageW(window_.Control(IdButton1), WM_GETFONT, 0, 0)));
    RECT r{0, 0, 0, 0};
    const std::wstring wide = Widen(text);
    // DT_CALCRECT measures without drawing; text 30 by 12 pixels gives a label of 34 by 14.
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, DT_CALCRECT | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(image, dc);
    // A pixel of room on each side, for the label's border.
    return {r.right - r.left + 4, r.bottom - r.top + 2};
}

void Win32Form::ShowLevelLabel(const std::string& text, int left, int top) {
    const Size size = LevelLabelSize(text);
    // The label is created once, as a child of the image, and is reused and moved afterwards.
    if (levelLabel_ == nullptr) {
        levelLabel_ =
            CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_BORDER | SS_NOPREFIX, 0, 0, 0, 0,
                            window_.Control(IdImage1), nullptr, GetModuleHandleW(nullptr), nullptr);
        SendMessageW(levelLabel_, WM_SETFONT,
                     SendMessageW(window_.Control(IdButton1), WM_GETFONT, 0, 0), FALSE);
    }
    SetWindowTextW(levelLabel_, Widen(text).c_str());
    // SWP_SHOWWINDOW shows it again after HideLevelLabel, and HWND_TOP keeps it above its
    // siblings.
    SetWindowPos(levelLabel_, HWND_TOP, left, top, size.width, size.height, SWP_SHOWWINDOW);
}

void Win32Form::HideLevelLabel() {
    if (levelLabel_ != nullptr) ShowWindow(levelLabel_, SW_HIDE);
}

void Win32Form::ShowWaterfall() {
    // Created on first request and kept; later calls only show it again.
    if (!waterfall_)
        waterfall_ = std::make_unique<WaterfallWindow>(GetModuleHandleW(nullptr), window_.Handle(),
                                                       window_.Dpi(), core_->Features);
    waterfall_->Show();
}

bool Win32Form::WaterfallOnScreen() {
    // False when the waterfall has never been made.
    return waterfall_ && waterfall_->OnScreen();
}

void Win32Form::RepaintWaterfall(bool rowsOnly) {
    if (waterfall_) waterfall_->Repaint(rowsOnly);
}
