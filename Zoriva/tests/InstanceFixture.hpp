// A running instance for tests: a Qt event loop, a private instance root,
// the claimed instance and its server recording what it is handed.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "InstanceServer.hpp"
#include "zoriva/foundation/RunEventLoopUntil.hpp"
#include "zoriva/foundation/TemporaryDirectory.hpp"

namespace zoriva::testing {

// Members are built in declaration order, so the application exists before the runtime directory,
// and the paths that depend on that directory come after it.
class InstanceFixture : public ::testing::Test {
protected:
    // ASSERT only returns from startServer; callers outside SetUp continue unless they check
    // HasFatalFailure.
    void startServer() {
        InstanceClaim claim = claimInstance(paths);
        ASSERT_TRUE(std::holds_alternative<OwnedInstance>(claim));
        server = std::make_unique<InstanceServer>(std::move(std::get<OwnedInstance>(claim)),
                                                  InstanceServer::Handlers{
                                                      .intent =
                                                          [this](const UserIntent& intent, IntentAnswer answer) {
                                                              // Every intent handed on is recorded, whether it is
                                                              // answered right away or held.
                                                              intents.push_back(intent);
                                                              if (holdsAnswers) {
                                                                  heldAnswers.push_back(std::move(answer));
                                                              } else {
                                                                  // A nullopt refusal is answered as applied; a set
                                                                  // one as refused with its text.
                                                                  answer({refusal});
                                                              }
                                                          },
                                                      .show = [this] { ++shown; },
                                                  });
    }

    // argc and argv must outlive QCoreApplication, which keeps references to them, so they are
    // declared before it.
    int argc = 1;
    char name[8] = "test";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    TemporaryDirectory runtime;
    // The runtime directory is an absolute path, so instancePaths uses it as the root instead of
    // falling back to /tmp.
    InstancePaths paths = instancePaths(runtime.path().string(), ::getuid());
    std::vector<UserIntent> intents;
    std::optional<std::string> refusal;  // every intent's outcome: applied when none
    bool holdsAnswers = false;           // keeps the answers for the test to give
    std::vector<IntentAnswer> heldAnswers;
    int shown = 0;
    // Declared last so it is destroyed first, closing the server while its directory and the
    // application still exist.
    std::unique_ptr<InstanceServer> server;
};

}  // namespace zoriva::testing
