// The zoriva executable as a presenter's scripts meet it, on a real headless
// desk: it starts, takes intents, and however it ends (the quit intent, a
// termination signal, the X server going away) it leaves its state saved;
// what it saved comes back at the next start; monitors a killed Zoriva left
// behind are gone once it runs; a second session of the same user runs none
// of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <nlohmann/json.hpp>
#include <xcb/randr.h>

#include "RunningZoriva.hpp"
#include "zoriva/foundation/TemporaryDirectory.hpp"
#include "zoriva/host/RandrOurMonitors.hpp"
#include "zoriva/host/RandrSetMonitor.hpp"
#include "zoriva/x11/XReply.hpp"
#include "zoriva/x11/testing/HeadlessDesk.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::Finished;
using testing::RunningZoriva;
using x11::testing::DeskOptions;
using x11::testing::HeadlessDesk;

// The desk's displays as the topology names them: monitors without EDIDs.
const std::string leftDisplay = "edid-0000-0000-00000000@DUMMY0";
const std::string rightDisplay = "edid-0000-0000-00000000@DUMMY1";

DeskOptions twoMonitors() {
    return {.monitors = {{.width = 1920, .height = 1080, .primary = true}, {.x = 1920, .width = 1280, .height = 1024}}};
}

nlohmann::json state(const RunningZoriva& zoriva) { return nlohmann::json::parse(zoriva.savedState(), nullptr, false); }

std::vector<std::string> neverShare(const RunningZoriva& zoriva) {
    const nlohmann::json saved = state(zoriva);
    if (!saved.is_object() || !saved.contains("never_share")) return {};
    return saved["never_share"].get<std::vector<std::string>>();
}

std::string layout(const RunningZoriva& zoriva) {
    const nlohmann::json saved = state(zoriva);
    return saved.is_object() ? saved["preferences"].value("layout", "") : "";
}

class ApplicationTest : public ::testing::Test {
protected:
    int argc = 1;
    char name[8] = "test";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    std::unique_ptr<HeadlessDesk> desk = std::make_unique<HeadlessDesk>(twoMonitors());
    RunningZoriva zoriva{desk->display()};
};

TEST_F(ApplicationTest, QuitEndsItWithTheStateWrittenAndARestartKeepsTheNeverShareMarks) {
    zoriva.start();
    const Finished applied = zoriva.command({"--intent", QString::fromStdString("setNeverShare:true:" + rightDisplay),
                                             "setLayout:split"});
    EXPECT_EQ(applied.status, 0) << applied.errors;
    EXPECT_EQ(applied.out, "setNeverShare:true:" + rightDisplay + ": applied\nsetLayout:split: applied\n");

    const Finished quit = zoriva.command({"--intent", "quit"});
    EXPECT_EQ(quit.out, "quit: applied\n");
    const Finished ended = zoriva.finished();
    EXPECT_EQ(ended.status, 0) << ended.errors;
    EXPECT_FALSE(std::filesystem::exists(zoriva.socket()));
    // The layout is saved a second after a change; quitting sooner still saves it.
    EXPECT_EQ(layout(zoriva), "split");
    EXPECT_THAT(neverShare(zoriva), ElementsAre(rightDisplay));

    // Stopping saves the core's state, so a mark still there after a second
    // run proves that run restored it.
    zoriva.start();
    EXPECT_EQ(zoriva.command({"--intent", "quit"}).status, 0);
    EXPECT_EQ(zoriva.finished().status, 0);
    EXPECT_THAT(neverShare(zoriva), ElementsAre(rightDisplay));
    EXPECT_EQ(layout(zoriva), "split");
}

class TerminationSignalTest : public ApplicationTest, public ::testing::WithParamInterface<int> {};

TEST_P(TerminationSignalTest, EndsItCleanlyWithTheStateSaved) {
    zoriva.start();
    ASSERT_EQ(zoriva.command({"--intent", "setLayout:inset"}).status, 0);
    zoriva.signal(GetParam());
    const Finished ended = zoriva.finished();
    EXPECT_EQ(ended.status, 0) << ended.errors;
    EXPECT_THAT(ended.errors, HasSubstr("Quitting: "));
    EXPECT_EQ(layout(zoriva), "inset");
    EXPECT_FALSE(std::filesystem::exists(zoriva.socket()));
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

TEST_F(ApplicationTest, ADeadXServerEndsItWithOneLineAndTheStateSaved) {
    zoriva.start();
    ASSERT_EQ(zoriva.command({"--intent", "setLayout:split"}).status, 0);
    desk.reset();
    const Finished ended = zoriva.finished();
    EXPECT_EQ(ended.status, 1) << ended.errors;
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = ended.errors.find("The X server went away", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 1u) << ended.errors;
    EXPECT_THAT(ended.errors, ::testing::Not(HasSubstr("X11 connection broke"))) << ended.errors;
    EXPECT_EQ(layout(zoriva), "split");
}

TEST_F(ApplicationTest, ASecondZorivaBringsTheFirstForwardAndEnds) {
    zoriva.start();
    const Finished second = zoriva.command({});
    EXPECT_EQ(second.status, 0) << second.errors;
    EXPECT_TRUE(zoriva.isRunning());
    EXPECT_EQ(zoriva.command({"--intent", "quit"}).status, 0);
    EXPECT_THAT(zoriva.finished().errors, HasSubstr("Asked to come forward"));
}

// Sessions of one user may each set their own runtime directory and settings;
// the one Zoriva of the user still keeps its virtual display.
TEST_F(ApplicationTest, AZorivaOfTheSameUserInAnotherSessionRunsNoneOfItsOwn) {
    zoriva.start();
    ASSERT_EQ(zoriva.command({"--intent", "setRoute:virtualDisplay:true"}).status, 0);
    auto opened = x11::X11Connection::open(desk->display());
    ASSERT_TRUE(opened.connection) << opened.error;
    // The intent is answered once the virtual display shows the picture.
    const std::vector<std::string> shown = host::findOurMonitors(*opened.connection);
    ASSERT_EQ(shown.size(), 1u);

    testing::TemporaryDirectory session;
    const Finished second = zoriva.command(
        {}, {{"XDG_RUNTIME_DIR", QString::fromStdString(session.path().string())},
             {"XDG_CONFIG_HOME", QString::fromStdString((session.path() / "config").string())}});
    EXPECT_EQ(second.status, 0) << second.errors;
    EXPECT_THAT(second.errors, HasSubstr("Zoriva already runs for this user"));
    EXPECT_EQ(host::findOurMonitors(*opened.connection), shown);
    EXPECT_TRUE(zoriva.isRunning());
    EXPECT_EQ(zoriva.command({"--intent", "quit"}).status, 0);
    EXPECT_THAT(zoriva.finished().errors, ::testing::Not(HasSubstr("Removed the stale virtual display")));
}

TEST_F(ApplicationTest, DiagnoseNamesWhereTheRunningZorivasLogGoes) {
    zoriva.start();
    const Finished report = zoriva.command({"--diagnose", "--json"});
    ASSERT_EQ(report.status, 0) << report.errors;
    EXPECT_EQ(nlohmann::json::parse(report.out)["log"], "standard error: " + zoriva.logFile().string());
    EXPECT_EQ(zoriva.command({"--intent", "quit"}).status, 0);
}

TEST_F(ApplicationTest, MonitorsAKilledZorivaLeftBehindAreGoneOnceItRuns) {
    const std::string stale = host::monitorName(host::ourVendorID, host::ourProductID, 0x050002D0);
    xcb_connection_t* c = desk->connection();
    const auto atom = x11::reply(c, "InternAtom", xcb_intern_atom(c, 0, std::uint16_t(stale.size()), stale.c_str()),
                                 xcb_intern_atom_reply);
    ASSERT_TRUE(atom);
    xcb_randr_monitor_info_t info{};
    info.name = atom->atom;
    info.x = 3200;
    info.width = 200;
    info.height = 100;
    ASSERT_FALSE(x11::check(c, "RRSetMonitor", host::sendSetMonitor(c, desk->root(), info)));
    auto opened = x11::X11Connection::open(desk->display());
    ASSERT_THAT(host::findOurMonitors(*opened.connection), ElementsAre(stale));

    zoriva.start();
    // Answered intents mean the start-up, clean-up included, is over.
    ASSERT_EQ(zoriva.command({"--intent", "goToSlate"}).status, 0);
    EXPECT_TRUE(host::findOurMonitors(*opened.connection).empty());
}

}  // namespace
}  // namespace zoriva
