#include "testhost/pictures/Shots.h"

#include <gdiplus.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "testhost/base/Owned.h"

// The pictures are checked as files another program would read: real PNG bytes, the size of
// what was captured, and the marks where the legend says they are.

namespace {

// GetTempPathA returns a folder ending in a backslash, so the name follows directly. The path is
// the same in each run, which is why the tests delete a leftover before they save.
std::string TempPngPath(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + "tessavok-shots-" + name + ".png";
}

// Binary mode keeps Windows from translating line ends within the picture's bytes. A file that
// cannot be opened gives an empty vector, which IsPngOfSize reports as 0 bytes.
std::vector<unsigned char> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// PNG stores its numbers with the highest byte first: 00 00 01 2C is 256 + 44 = 300. The caller
// must make sure that four bytes are there from the given position.
unsigned BigEndian32(const std::vector<unsigned char>& bytes, size_t at) {
    return (unsigned(bytes[at]) << 24) | (unsigned(bytes[at + 1]) << 16) |
           (unsigned(bytes[at + 2]) << 8) | unsigned(bytes[at + 3]);
}

// The PNG signature, then IHDR as the first chunk; returns its width and height.
::testing::AssertionResult IsPngOfSize(const std::string& path, unsigned width, unsigned height) {
    std::vector<unsigned char> bytes = ReadFileBytes(path);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // 33 bytes are the signature (8) and a whole IHDR chunk: length (4), type (4), data (13) and
    // checksum (4). This check must come first, as the reads below rely on it.
    if (bytes.size() < 33)
        return ::testing::AssertionFailure() << path << " holds " << bytes.size() << " bytes";
    if (!std::equal(kSignature, kSignature + 8, bytes.begin()))
        return ::testing::AssertionFailure() << path << " lacks the PNG signature";
    // Bytes 8 to 11 hold the chunk's length, so its type starts at 12 and its data, width then
    // height, at 16.
    if (std::string(bytes.begin() + 12, bytes.begin() + 16) != "IHDR")
        return ::testing::AssertionFailure() << path << ": first chunk is not IHDR";
    unsigned gotWidth = BigEndian32(bytes, 16);
    unsigned gotHeight = BigEndian32(bytes, 20);
    if (gotWidth != width || gotHeight != height)
        return ::testing::AssertionFailure() << path << " is " << gotWidth << "x" << gotHeight
                                             << ", expected " << width << "x" << height;
    return ::testing::AssertionSuccess();
}

class GdiplusTest : public ::testing::Test {
protected:
    void SetUp() override {
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    }
    void TearDown() override { Gdiplus::GdiplusShutdown(token); }

    // The colour of one pixel of a PNG file, decoded independently of the code under test.
    COLORREF PixelOf(const std::string& path, int x, int y) {
        std::wstring widePath(path.begin(), path.end());
        // GDI+ keeps the file open for as long as the bitmap lives. It is a local here, so the
        // file is released on return and the test can delete it.
        Gdiplus::Bitmap bitmap(widePath.c_str());
        Gdiplus::Color colour;
        // A file that could not be loaded also fails here, since GetPixel then does not return Ok.
        EXPECT_EQ(bitmap.GetPixel(x, y, &colour), Gdiplus::Ok);
        return RGB(colour.GetR(), colour.GetG(), colour.GetB());
    }

    ULONG_PTR token = 0;
};

// Handles this thread's window messages for at least the given time, so that a window it owns can
// paint while the test waits.
void PumpFor(DWORD ms) {
    DWORD start = GetTickCount();
    // The unsigned difference stays right even when the tick counter wraps during the wait.
    while (GetTickCount() - start < ms) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    }
}

const COLORREF kWindowColour = RGB(200, 30, 160);

// A frameless window painted in one colour, so its window rectangle is exactly what it shows.
class PlainWindow {
public:
    explicit PlainWindow(const RECT& rect) {
        // A static initializer runs once per process, so later windows reuse the class;
        // registering the same name twice would fail.
        static ATOM windowClass = [] {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = DefWindowProcA;
            wc.hInstance = GetModuleHandleA(nullptr);
            // DefWindowProcA erases the background with this brush, which is all the painting the
            // window needs.
            wc.hbrBackground = CreateSolidBrush(kWindowColour);
            wc.lpszClassName = "TessavokShotsTestWindow";
            return RegisterClassA(&wc);
        }();
        (void)windowClass;
        // Topmost keeps ordinary windows from covering it, and a popup without border styles has
        // no frame that would show in the picture.
        owned.Reset(CreateWindowExA(WS_EX_TOPMOST, "TessavokShotsTestWindow", "",
                                    WS_POPUP | WS_VISIBLE, rect.left, rect.top,
                                    rect.right - rect.left, rect.bottom - rect.top, nullptr,
                                    nullptr, GetModuleHandleA(nullptr), nullptr));
        UpdateWindow(owned.Get());
        // Gives the screen time to show the window before a test captures it.
        PumpFor(200);
    }
    ~PlainWindow() {
        owned.Reset();
        PumpFor(50);
    }
    HWND Handle() const { return owned.Get(); }

private:
    OwnedWindow owned;
};

RECT ScreenRect() {
    RECT screen;
    GetWindowRect(GetDesktopWindow(), &screen);
    return screen;
}

struct WindowCase {
    const char* name;
    RECT rect;       // where the window is put
    // Counted from the picture's top left corner, not the screen's: {50, 60} in the "beyond" case
    // is the screen point 1230, 360.
    POINT samplePx;  // a pixel of the picture that shows the window itself
};

class SaveWindowPngTest : public GdiplusTest, public ::testing::WithParamInterface<WindowCase> {};

// The window at its own size, over a white band with the caption written in it.
TEST_P(SaveWindowPngTest, PictureIsTheWindowAtItsOwnSizeOverItsCaption) {
    const WindowCase& c = GetParam();
    PlainWindow window(c.rect);
    ASSERT_NE(window.Handle(), nullptr);
    std::string path = TempPngPath(c.name);
    DeleteFileA(path.c_str());
    const std::vector<std::string> caption = {"WWWWWWWW", "second line"};

    ASSERT_TRUE(SaveCaptionedWindowPng(window.Handle(), path, caption));

    int height = c.rect.bottom - c.rect.top;
    EXPECT_GT(CaptionBandHeight(caption.size()), 30);
    EXPECT_TRUE(
        IsPngOfSize(path, c.rect.right - c.rect.left, height + CaptionBandHeight(caption.size())));
    EXPECT_EQ(PixelOf(path, c.samplePx.x, c.samplePx.y), kWindowColour);
    // The band is white but where the caption's text is.
    EXPECT_EQ(PixelOf(path, 2, height + 2), RGB(255, 255, 255));
    std::wstring widePath(path.begin(), path.end());
    int dark = 0;
    {
        Gdiplus::Bitmap bitmap(widePath.c_str());
        for (int y = height; y < height + CaptionBandHeight(1); ++y) {
            for (int x = 0; x < 100; ++x) {
                Gdiplus::Color colour;
                bitmap.GetPixel(x, y, &colour);
                if (colour.GetR() < 128) ++dark;
            }
        }
    }
    EXPECT_GT(dark, 20) << "no caption text drawn";
    DeleteFileA(path.c_str());
}

// The second window reaches 100 pixels beyond the screen's right edge; the picture keeps the
// window's size and shows its visible part.
INSTANTIATE_TEST_SUITE_P(Windows, SaveWindowPngTest,
                         ::testing::Values(WindowCase{"inside", {40, 50, 340, 250}, {150, 100}},
                                           WindowCase{"beyond", {1180, 300, 1480, 420}, {50, 60}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveWindowPngRefusalTest, RefusesWhatCannotBeSaved) {
    std::string path = TempPngPath("refused");
    DeleteFileA(path.c_str());
    EXPECT_FALSE(SaveCaptionedWindowPng(nullptr, path, {}));

    HWND gone;
    {
        PlainWindow window({10, 10, 60, 60});
        gone = window.Handle();
    }
    EXPECT_FALSE(SaveCaptionedWindowPng(gone, path, {}));
    EXPECT_FALSE(FileExists(path));

    PlainWindow window({10, 10, 60, 60});
    EXPECT_FALSE(SaveCaptionedWindowPng(window.Handle(), "Q:\\no such folder\\x.png", {}));
}

class SaveInjectionPngTest : public GdiplusTest {};

InjectionMarks Marks(const RECT& owner, const RECT& dialog, POINT click, POINT centre) {
    InjectionMarks marks;
    marks.owner = owner;
    marks.dialog = dialog;
    marks.click = click;
    marks.centre = centre;
    return marks;
}

TEST_F(SaveInjectionPngTest, WholeScreenWithBothRectanglesAndBothPoints) {
    const RECT owner = {300, 200, 1000, 800};
    const RECT dialog = {400, 300, 880, 600};
    const POINT click = {350, 700};
    const POINT centre = {640, 450};
    std::string path = TempPngPath("injection");
    DeleteFileA(path.c_str());

    ASSERT_TRUE(SaveInjectionPng(path, Marks(owner, dialog, click, centre)));

    RECT screen = ScreenRect();
    EXPECT_TRUE(IsPngOfSize(path, screen.right - screen.left, screen.bottom - screen.top));
    struct Mark {
        const char* what;
        POINT at;
        COLORREF colour;
    } marks[] = {
        {"owner's left edge", {owner.left, 500}, kOwnerOutlineColour},
        {"owner's top edge", {650, owner.top}, kOwnerOutlineColour},
        {"dialog's left edge", {dialog.left, 450}, kDialogOutlineColour},
        {"dialog's bottom edge", {500, dialog.bottom - 1}, kDialogOutlineColour},
        {"click point", click, kClickMarkColour},
        {"centre point", centre, kCentreMarkColour},
    };
    for (const Mark& mark : marks) {
        EXPECT_EQ(PixelOf(path, mark.at.x, mark.at.y), mark.colour) << mark.what;
    }
    DeleteFileA(path.c_str());
}

// The plug-in window is outlined when it is given, and not otherwise.
TEST_F(SaveInjectionPngTest, PluginWindowOutlinedWithItsNote) {
    const RECT owner = {300, 200, 1000, 800};
    const RECT plugin = {320, 240, 620, 440};
    std::string path = TempPngPath("injection-plugin");
    for (bool withPlugin : {true, false}) {
        InjectionMarks marks = Marks(owner, {700, 500, 900, 700}, {350, 700}, {800, 600});
        if (withPlugin) {
            marks.plugin = plugin;
            marks.pluginNote = "WWWWWW\nWWWWWW";
        }
        DeleteFileA(path.c_str());
        ASSERT_TRUE(SaveInjectionPng(path, marks));
        COLORREF edge = PixelOf(path, plugin.left, 340);
        if (withPlugin) {
            EXPECT_EQ(edge, kPluginOutlineColour);
        } else {
            EXPECT_NE(edge, kPluginOutlineColour);
        }
    }
    DeleteFileA(path.c_str());
}

TEST_F(SaveInjectionPngTest, FailsForAnUnwritablePath) {
    RECT rect = {0, 0, 10, 10};
    EXPECT_FALSE(SaveInjectionPng("Q:\\no such folder\\x.png", Marks(rect, rect, {1, 1}, {2, 2})));
}

}  // namespace
