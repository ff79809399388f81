// The Disassembly window's GPL rows on the remote console: a simulated console runs the
// hook in the internal contact mode; its GROM, read through the link, must give the rows
// that the same bytes give in the simulation, and reading must leave the console's GROM
// address where its interpreter had it.
#include "kelvo/engine/tests/HookConsole.h"
#include "kelvo/windows/disassembly/AssmModel.h"
#include "kelvo/windows/tests/WindowTestApp.h"

namespace {

// ALL >20 / CALL >0010 / RTN / B >0010
const ByteString kGpl = {0x07, 0x20, 0x06, 0x00, 0x10, 0x00, 0x05, 0x00, 0x10};
constexpr int kGplStart = 0x0010;

class RemoteAssmGpl : public ::testing::Test {
protected:
    void SetUp() override {
        console.AddRam();
        StartHookConsole(console, remote);
        ASSERT_EQ(remote.ReadMonitorState(1), 1);
        console.S().WriteDeviceMemory(kGpl, spaceGrom, kGplStart, static_cast<int>(kGpl.size()), 2, 0x9800);
        console.Put(0x83FA, {0x9800});
        local.S().WriteDeviceMemory(kGpl, spaceGrom, kGplStart, static_cast<int>(kGpl.size()), 2, 0x9800);
        local.app->SetRemote(&remote);
    }
    void TearDown() override { local.app->SetRemote(nullptr); }
    CAssmModel Model(int target, const std::string& address, const std::string& page) {
        CAssmModel model(*local.app, local.S());
        model.m_target = target;
        model.m_language = CAssmModel::langGpl;
        model.m_address = address;
        model.m_page = page;
        model.m_lines = 4;
        return model;
    }
    TestMachine console;
    CRemoteSystem remote;
    WindowTestApp local;
};

TEST_F(RemoteAssmGpl, RowsMatchTheSameBytesInTheSimulation) {
    CAssmModel remoteModel = Model(1, "0010", "9800");
    CAssmModel simModel = Model(0, "0010", "9800");
    remoteModel.Fill(0);
    simModel.Fill(0);
    ASSERT_EQ(remoteModel.m_rows.size(), 4u);
    ASSERT_EQ(simModel.m_rows.size(), remoteModel.m_rows.size());
    for (std::size_t i = 0; i < remoteModel.m_rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(remoteModel.m_rows[i].address, simModel.m_rows[i].address);
        EXPECT_EQ(remoteModel.m_rows[i].text, simModel.m_rows[i].text);
        EXPECT_EQ(remoteModel.m_rows[i].values, simModel.m_rows[i].values);
    }
    EXPECT_EQ(remoteModel.m_rows[1].address, 0x0012);
    EXPECT_EQ(remoteModel.m_rows[1].values, ">06,00,10");
    EXPECT_NE(remoteModel.m_rows[1].text.find("CALL"), std::string::npos);
    EXPECT_EQ(remoteModel.m_rows[3].address, 0x0016);
}

TEST_F(RemoteAssmGpl, CurrFollowsTheConsolesGromAddressAndLeavesItThere) {
    // The console's interpreter is about to fetch the CALL.
    console.S().SetGromAddress(0x0012, 0x9800);
    int base = 0x9800, device = 0;
    const int before = console.S().GetGromAddress(&base, &device, -1);

    CAssmModel model = Model(1, "Curr", "Curr");
    model.Fill(0);
    ASSERT_FALSE(model.m_rows.empty());
    EXPECT_EQ(model.m_rows[0].address, 0x0012);
    EXPECT_EQ(model.m_rows[0].addr, "0012 ->");
    EXPECT_EQ(model.m_currentPage, "9800");
    for (std::size_t i = 1; i < model.m_rows.size(); ++i)
        EXPECT_EQ(model.m_rows[i].addr.find("->"), std::string::npos);

    base = 0x9800;
    device = 0;
    EXPECT_EQ(console.S().GetGromAddress(&base, &device, -1), before);
}

TEST_F(RemoteAssmGpl, ASilentConsoleShowsNoRows) {
    remote.m_link.SetSimulator(nullptr);
    remote.m_link.m_timeout = 1;
    CAssmModel model = Model(1, "Curr", "Curr");
    model.Fill(0);
    EXPECT_TRUE(model.m_rows.empty());
}

}  // namespace
