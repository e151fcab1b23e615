// Writes the seeds that the build makes itself into OUT/KIND/: frame streams made by the
// encoder (frames), the same streams as a ring holds them (ring), every operation's bodies
// (bodies), hand-made PE files (pe), the dialog templates out of the plug-in files
// given and hand-made ones (template), and strings for the escapes (text).
// Usage: make_seeds OUT [PLUGIN-FILE...]
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testhost/find/PeFormat.h"
#include "testhost/find/PeImage.h"
#include "testhost/seam/Messages.h"
#include "testhost/seam/WireBuffer.h"
#include "testhost/stream/StreamFormat.h"
#include "tests/support/PeBuilder.h"

namespace {

using seam::EncodeFrame;
using seam::Frame;
using seam::FrameKind;
using seam::Operation;
using seam::WireWriter;

// Set once by main before any seed is made, because Write builds every path from it.
std::string outRoot;
int written = 0;

// Puts one seed at OUT/KIND/NAME. The KIND directory must already exist, since ofstream creates
// files but no directories. Binary mode keeps a 0x0A byte from becoming CR LF on Windows, which
// would alter the seed.
void Write(const std::string& kind, const std::string& name, const std::string& bytes) {
    std::ofstream(outRoot + "/" + kind + "/" + name, std::ios::binary) << bytes;
    ++written;
}

std::string Frames(const std::vector<Frame>& frames) {
    std::string stream;
    for (const Frame& frame : frames) stream += EncodeFrame(frame);
    return stream;
}

// A ring as RingFuzz.cpp reads its input: the writer's count, the reader's start, the bytes.
std::string Ring(uint32_t start, const std::string& stream) {
    // Unsigned arithmetic wraps here on purpose: with start 0xFFFFFFF0 and a 40-byte stream the
    // count becomes 0x18, and the reader's written minus start still gives 40. This local hides
    // the file's seed counter of the same name.
    uint32_t written = start + static_cast<uint32_t>(stream.size());
    std::string ring(reinterpret_cast<const char*>(&written), 4);
    ring.append(reinterpret_cast<const char*>(&start), 4);
    return ring + stream;
}

// One stream gives three seeds: the bare frames, a ring whose counts start at 0, and a ring
// starting 16 below 2^32, so that any stream of 16 bytes or more carries the writer's count past
// the wrap.
void WriteFrames(const std::string& name, const std::string& stream) {
    Write("frames", name, stream);
    Write("ring", name, Ring(0, stream));
    Write("ring", name + "-past-2-32", Ring(0xFFFFFFF0u, stream));
}

// Each body as MessageBodiesFuzz.cpp reads its input: the operation, the side, the bytes.
template <class Body>
void WriteBody(uint16_t operation, const char* name, uint8_t side) {
    // Copies the number in the machine's own byte order, which matches the target's little-endian
    // reading only on a little-endian machine.
    std::string input(reinterpret_cast<const char*>(&operation), 2);
    input += static_cast<char>(side);
    // The body is a value-initialised one, so each seed is a well-formed message for the target to
    // mutate.
    Write("bodies", std::string(name) + (side == 0 ? "-body" : "-reply"),
          input + seam::EncodeBody(Body()));
}
// A side without a body gets no seed, as the target answers NoBody there whatever the bytes. This
// specialisation has to stand before BodySeeds, whose calls would otherwise instantiate the
// general template first.
template <>
void WriteBody<seam::None>(uint16_t, const char*, uint8_t) {}

void BodySeeds() {
// Each table row expands to two calls, side 0 for the body and side 1 for the reply, so a new
// operation gets its seeds without a change here. The parameters body and reply are replaced by
// the row's type names after seam::.
#define SEAM_OPERATION(name, number, kind, body, reply, text) \
    WriteBody<seam::body>(number, #name, 0);                  \
    WriteBody<seam::reply>(number, #name, 1);
#include "testhost/seam/OperationTable.h"
#undef SEAM_OPERATION
}

// Record streams as RecordStreamFuzz.cpp reads its input: the size of the parts the bytes
// come in, then the events as the browser process sends them.
void RecordSeeds() {
    using stream::EncodeEvent;
    using stream::EventKind;
    std::string run = EncodeEvent(EventKind::Begin, "1000") +
                      EncodeEvent(EventKind::Progress, "1010 NP_Initialize") +
                      EncodeEvent(EventKind::Beat, "1020") +
                      EncodeEvent(EventKind::TraceLine, "step: call TestDlg -> true\n") +
                      EncodeEvent(EventKind::Snapshot, "{\"problems\":[]}") +
                      EncodeEvent(EventKind::Fault, "3221225477 npX.dll+0x1234") +
                      EncodeEvent(EventKind::TraceWanted, "") +
                      EncodeEvent(EventKind::Ended, "{\"problems\":[],\"exitStatus\":0}");
    Write("records", "run-whole", std::string(1, '\x3f') + run);
    Write("records", "run-by-the-byte", std::string(1, '\0') + run);
    Write("records", "not-run",
          std::string(1, '\x07') + EncodeEvent(EventKind::NotRun, "2\nno plug-in\nprinted"));
}

void FrameSeeds() {
    std::string path = WireWriter().String("C:\\plugins\\npTessavok.dll").Data();
    std::string started = WireWriter().Bool(true).String("").U16(27).Data();
    WriteFrames("load-and-start", Frames({{FrameKind::Request, 1, Operation::LoadPlugin, path},
                                          {FrameKind::Reply, 1, Operation::LoadPlugin,
                                           WireWriter().Bool(true).String("").Data()},
                                          {FrameKind::Request, 2, Operation::StartPlugin,
                                           WireWriter().U16(27).U16(60).Data()},
                                          {FrameKind::Reply, 2, Operation::StartPlugin, started}}));
    WriteFrames(
        "posts-and-signals",
        Frames({{FrameKind::Post, 0, Operation::Output, WireWriter().String("hello\n").Data()},
                {FrameKind::Signal, 0, Operation::DialogShown,
                 WireWriter().U64(0x10040).U32(1234).Data()},
                {FrameKind::Signal, 0, Operation::DialogClosed,
                 WireWriter().U64(0x10040).U32(1500).U32(1).Data()},
                {FrameKind::Post, 0, Operation::AsyncCalls, WireWriter().U32(3).U32(2).Data()}}));
    WriteFrames("parts", Frames({{FrameKind::Part, 7, Operation::Evaluate, std::string(40, 'a')},
                                 {FrameKind::Part, 7, Operation::Evaluate, std::string(40, 'b')},
                                 {FrameKind::Request, 7, Operation::Evaluate,
                                  WireWriter().U32(1).U8(1).U32(5).String("x").Data()}}));
    WriteFrames(
        "invoke",
        Frames({{FrameKind::Request, 9, Operation::Invoke,
                 WireWriter().U8(2).U32(4).U8(0).String("TestDlg").U32(1).U8(5).I32(7).Data()},
                {FrameKind::Reply, 9, Operation::Invoke, WireWriter().Bool(true).U8(0).Data()}}));
    // The plug-in's standard output riding on the reply to the call that printed it.
    WriteFrames("reply-with-output",
                Frames({{FrameKind::Request, 11, Operation::InvokeDefault,
                         WireWriter().U8(2).U32(4).U32(0).Data()},
                        {FrameKind::ReplyWithOutput, 11, Operation::InvokeDefault,
                         WireWriter()
                             .String("ScriptablePluginObject default method called!\n")
                             .Bool(true)
                             .U8(5)
                             .String("default method return val")
                             .Data()}}));
}

void PeSeeds() {
    std::string version = VersionBlock({{u"MIMEType", u"application/x-a|application/x-b"},
                                        {u"FileExtents", u"a|b"},
                                        {u"FileOpenName", u"A files (*.a)|B"}});
    std::string dialog = DialogTemplateEx(u"Dialog", {1, 2});
    // Each entry is type, id, language and data; 16 is the Windows type for version information
    // and 5 for dialogs. The ids 102 and 103 are the ones the whole-file target asks for, and the
    // second title is not ASCII, so its conversion to UTF-8 is exercised.
    std::vector<PeResource> resources = {{16, 1, 0x0409, version},
                                         {5, 102, 0x0804, dialog},
                                         {5, 103, 0x0804, DialogTemplateEx(u"\u5bf9\u8bdd", {2})}};
    Write("pe", "handmade-pe32", BuildPe(PeLayout(), resources));
    PeLayout wide;
    wide.wide = true;
    wide.machine = 0x8664;
    Write("pe", "handmade-pe32plus", BuildPe(wide, resources));
    Write("pe", "handmade-no-resources", BuildPe(PeLayout(), {}));
    // The same bytes as resource 102 above, without the file around them, because the template
    // target parses a bare resource.
    Write("template", "handmade-ex", dialog);
}

// The raw bytes of the plug-in's templates, as the reader finds them.
void TemplatesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
    // name. Two files with the same base name write to the same seeds.
    std::string base = path.substr(path.find_last_of('/') + 1);
    try {
        pefile::Span file(bytes, 0, bytes.size(), pefile::kHeaders);
        pefile::Image image = pefile::ReadImage(file);
        for (uint32_t id : {102u, 103u}) {
            // An empty span to start with, used only once FindResourceData has returned true. An
            // id that is not found is skipped, and a template already written stays if Damage is
            // thrown for the next.
            pefile::Span data(bytes, 0, 0, pefile::kDirectory);
            if (pefile::FindResourceData(file, image, pe::kDialogResource, id, false,
                                         pefile::kDirectory, "dialog template", data))
                Write("template", base + "-" + std::to_string(id),
                      std::string(data.Bytes(), data.Size()));
        }
    } catch (const pefile::Damage&) {
        // A damaged file among the seeds has no template to give.
    }
}

void TextSeeds() {
    // Valid UTF-8 of one to four bytes stands beside broken forms: a stray 0xFF, a sequence cut
    // short, an overlong slash, a surrogate and a value above U+10FFFF. The literal after 0xFF is
    // split because the hex escape would otherwise take the b as a digit, and the string with a
    // NUL needs its length given or it would end at the a.
    const std::string kTexts[] = {
        "plain",
        "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80",
        "a\xFF"
        "b",
        std::string("a\0b", 3),
        "\xE4\xB8",
        "\xC0\xAF",
        "\xED\xA0\x80",
        "\xF4\x90\x80\x80",
        "\"quoted\" \\ back\\slash\r\n\t\x7F",
        "\\udcff \\u0041",
    };
    int i = 0;
    // The position in the list is the file name, handmade-0 to handmade-9, so inserting a text in
    // the middle renames the later seeds.
    for (const std::string& text : kTexts) Write("text", "handmade-" + std::to_string(i++), text);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_seeds OUT [PLUGIN-FILE...]\n");
        return 2;
    }
    outRoot = argv[1];
    FrameSeeds();
    BodySeeds();
    RecordSeeds();
    PeSeeds();
    TextSeeds();
    for (int i = 2; i < argc; ++i) TemplatesOf(argv[i]);
    std::printf("make_seeds: %d seeds in %s\n", written, outRoot.c_str());
    return 0;
}
