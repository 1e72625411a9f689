// Test helper: the preview hosted in this process, where Wine shows a child
// window's drawing (across processes it does not). Creates a 152 x 112 host,
// puts the saver's preview in it, reads the child's pixels back from the
// screen, then destroys the host. Prints what it found; exit code 0 when the
// child filled the host's client area with a picture (many colours, none of
// the host's own grey) and ended with the host.
#include "win/saverwindow.h"

#include <windows.h>

#include <cstdio>
#include <set>
#include <vector>

using namespace tavrel;

namespace {
void pump(DWORD milliseconds)
{
    const DWORD end = GetTickCount() + milliseconds;
    MSG msg;
    while (GetTickCount() < end) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
}
} // namespace

int main()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TavrelInProcessHost";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    RegisterClassW(&wc);
    RECT r{0, 0, 152, 112};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    HWND host = CreateWindowW(wc.lpszClassName, L"In-process host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40,
                              r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
    ShowWindow(host, SW_SHOW);
    pump(500);

    win::SaverOptions options;
    options.mode = ModePreview;
    options.host = host;
    options.takesInput = false;   // as the start-up plan has it for a preview
    options.errors = ErrorOutlet::StandardError;
    char module[MAX_PATH];
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    options.programDir = options.settingsDir = std::string(module).substr(0, std::string(module).find_last_of('\\') + 1);
    auto saver = std::make_unique<win::SaverWindow>(options);
    if (!saver->create()) {
        std::printf("no preview window\n");
        return 1;
    }
    pump(1500);
    HWND child = GetWindow(host, GW_CHILD);
    RECT c{};
    GetClientRect(child, &c);

    // The child's pixels as the screen shows them.
    HDC screen = GetDC(child);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = c.right;
    bi.bmiHeader.biHeight = -c.bottom;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, c.right, c.bottom, screen, 0, 0, SRCCOPY);
    GdiFlush();
    std::set<unsigned> colours;
    const auto *px = static_cast<const unsigned *>(bits);
    bool hostGrey = false;
    for (long i = 0; i < c.right * c.bottom; ++i) {
        const unsigned p = px[i] & 0xFFFFFF;
        colours.insert(p);
        hostGrey = hostGrey || p == 0x808080;
    }
    ReleaseDC(child, screen);

    DestroyWindow(host);
    pump(300);
    const bool ended = !IsWindow(child);
    std::printf("child %ldx%ld, %zu colours, host grey %s, ended with host %s\n", c.right, c.bottom, colours.size(),
                hostGrey ? "yes" : "no", ended ? "yes" : "no");
    return c.right == 152 && c.bottom == 112 && colours.size() > 50 && !hostGrey && ended ? 0 : 1;
}
