// lamero.exe's entry: the window, its message loop, and the error box for an exception
// that escapes start-up.
#include <windows.h>

#include <exception>

#include "view/plot.h"
#include "win32/layout.h"
#include "win32/toolkit.h"
#include "win32/window.h"

namespace {

// Until the handlers are attached the window only shows itself and closes.
class NoEvents final : public FormEvents {
  public:
    void ButtonClicked(int) override {}
    void RadioGroupClicked(int) override {}
    void ImageMouseMove(int, int) override {}
    void ImageContextMenu(int, int) override {}
    void MenuCommand(int) override {}
    bool CloseQuery() override { return true; }
};

int Run() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!MainWindow::RegisterClasses(instance)) return 1;
    NoEvents events;
    MainWindow window(instance, events);
    Canvas canvas;
    DrawAxes(canvas, 10000);
    window.SetImagePixels(canvas.Pixels());
    window.SetPanelText(0, "FPGA基板を接続してください");
    SetMessageTarget(window.Handle(), nullptr);
    window.Show(SW_SHOWNORMAL);
    RunMessageLoop();
    return 0;
}

}  // namespace

int wmain(int, wchar_t**) {
    try {
        return Run();
    } catch (const std::exception& e) {
        ShowExceptionBox(nullptr, e.what());
    } catch (...) {
        ShowExceptionBox(nullptr, "");
    }
    return 0;
}
