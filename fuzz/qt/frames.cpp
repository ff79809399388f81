// A child frame's placement record in a workspace, applied to a frame in a shown
// multiple-document area: the frame stays inside the area, and its record written and
// read back gives the same placement.
#include "fuzz/FuzzSupport.h"
#include "kelvo/ui/ChildFrame.h"
#include "platform/Archive.h"

#include <QApplication>
#include <QMdiArea>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

struct Screen {
    int argc = 1;
    char name[8] = "frames";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QMdiArea> area;
    Screen() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Without a runtime folder Qt makes one in the temporary folder and leaves it there;
        // this run's goes with its scratch folder.
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); !runtime || !*runtime) {
            const std::filesystem::path own = fuzz::Scratch() / "runtime";
            std::filesystem::create_directories(own);
            std::filesystem::permissions(own, std::filesystem::perms::owner_all);
            ::setenv("XDG_RUNTIME_DIR", own.c_str(), 1);
        }
        app = std::make_unique<QApplication>(argc, argv);
        area = std::make_unique<QMdiArea>();
        area->resize(900, 700);
        area->show();
    }
};

// Kept to the end of the process: Qt tears down its own state before static objects go.
Screen& S() {
    static Screen* screen = new Screen;
    return *screen;
}

kelvo::CChildFrame* NewFrame() {
    QMdiArea& area = *S().area;
    auto* frame = new kelvo::CChildFrame;
    area.addSubWindow(frame);
    frame->show();
    return frame;
}


}  // namespace

std::vector<fuzz::Bytes> fuzz::Seeds() {
    std::vector<Bytes> seeds;
    for (int show : {1, 2, 3}) {
        plat::CArchive ar;
        for (std::int32_t v : {show, -1, -1, -1, -1, 20, 30, 420, 330, 1}) ar.WriteValue<std::int32_t>(v);
        seeds.push_back(ar.Data());
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<kelvo::CChildFrame> frame(NewFrame());
    plat::CArchive in(fuzz::Bytes(data, data + size));
    frame->Serialize(in);
    if (in.Failed()) return 0;
    const QRect normal = frame->NormalGeometry();
    const QRect area = S().area->viewport()->rect();
    fuzz::Check(normal.width() <= area.width() && normal.height() <= area.height(), "a frame larger than the area");
    const fuzz::Bytes written = fuzz::Stored(*frame);
    std::unique_ptr<kelvo::CChildFrame> copy(NewFrame());
    plat::CArchive again(written);
    copy->Serialize(again);
    fuzz::Check(copy->NormalGeometry() == normal, "a frame's placement does not read back");
    return 0;
}
