// The online service set up from the flags: nothing without --online; with
// it the shared folder, a claimed or given loopback address, the port base
// and the signed-in profile; addresses off the loopback net refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "game/online/session/online_manager.h"
#include "host/online_setup.h"
#include "standins/xapi/net.h"
#include "standins/xapi/notify.h"
#include "standins/xapi/online.h"
#include "support/guest_fixture.h"
#include "support/online_world.h"
#include "zuk/cvar.h"

ZUK_DECLARE_bool(online) ZUK_DECLARE_string(online_address) ZUK_DECLARE_uint32(online_port_base)
    ZUK_DECLARE_path(online_service_folder)

        namespace {
    class OnlineSetupTest : public ::testing::Test {
    protected:
        void SetUp() override {
            folder_ = std::filesystem::temp_directory_path() / ("online-setup-" + std::to_string(getpid()));
            std::filesystem::remove_all(folder_);
            xapi::ResetOnlineServices();
            zuk::flags::online_service_folder = folder_.string();
            zuk::flags::online_port_base = 43000;
        }
        void TearDown() override {
            zuk::flags::online = false;
            zuk::flags::online_address.clear();
            zuk::flags::online_service_folder.clear();
            zuk::flags::online_port_base = 41000;
            xapi::ResetOnlineServices();
            std::filesystem::remove_all(folder_);
        }
        std::filesystem::path folder_;
    };

    TEST_F(OnlineSetupTest, TheFlagsSetTheServiceUp) {
        zuk::flags::online = false;
        EXPECT_TRUE(zuk::SetUpOnlineService(folder_));
        EXPECT_FALSE(xapi::IsOnlineProfile(0)) << "offline: nothing set up";

        zuk::flags::online = true;
        zuk::flags::online_address = "127.0.0.77";
        ASSERT_TRUE(zuk::SetUpOnlineService(folder_));
        EXPECT_TRUE(xapi::IsOnlineProfile(0));
        EXPECT_EQ(xapi::OnlineLocalAddress(), 0x7F00004Du);
        EXPECT_EQ(xapi::OnlinePortBase(), 43000);
        EXPECT_TRUE(std::filesystem::is_directory(folder_));

        for (const char* bad : {"10.0.0.2", "127.0.0", "somewhere"}) {
            zuk::flags::online_address = bad;
            EXPECT_FALSE(zuk::SetUpOnlineService(folder_)) << bad;
        }
        zuk::flags::online_address.clear();
        ASSERT_TRUE(zuk::SetUpOnlineService(folder_));
        EXPECT_EQ(xapi::OnlineLocalAddress() & 0xFF000000u, 0x7F000000u) << "a claimed loopback address";
        // The console's frames stamp its presence; a clean exit leaves the folder as it was.
        xapi::PumpOnlineService();
        EXPECT_FALSE(std::filesystem::is_empty(folder_));
        zuk::TearDownOnlineService();
        EXPECT_TRUE(std::filesystem::is_empty(folder_)) << "no presence, address lock nor folder lock left";
    }

    // The game makes its online manager, and the manager its listeners, in its
    // first mode, after the program set the service up: the connection is told
    // at the first frame the manager is there, once, and only with --online.
    class OnlineConnectionTest : public guest::testing::GuestTest {
    protected:
        OnlineConnectionTest() {
            folder_ = std::filesystem::temp_directory_path() / ("online-connection-" + std::to_string(getpid()));
            std::filesystem::remove_all(folder_);
            xapi::ResetOnlineServices();
            zuk::flags::online_service_folder = folder_.string();
            zuk::flags::online_address = "127.0.0.78";
            zuk::flags::online_port_base = 43100;
        }
        ~OnlineConnectionTest() override {
            zuk::TearDownOnlineService();
            zuk::flags::online = false;
            zuk::flags::online_address.clear();
            zuk::flags::online_service_folder.clear();
            zuk::flags::online_port_base = 41000;
            xapi::ResetOnlineServices();
            std::filesystem::remove_all(folder_);
        }
        std::filesystem::path folder_;
    };

    TEST_F(OnlineConnectionTest, TheConnectionIsToldOnceTheGamesManagerListens) {
        using game::online::OnlineManager;
        for (const bool online : {true, false}) {
            SCOPED_TRACE(online ? "--online" : "offline");
            zuk::flags::online = online;
            ASSERT_TRUE(zuk::SetUpOnlineService(folder_));
            guest::Store32(game::online::kOnlineManagerWord, 0);
            zuk::TellOnlineConnectionOnceHeard();
            const guest::testing::OnlineWorld world = guest::testing::PlaceOnlineWorld(0, true);
            const guest::GuestPtr<OnlineManager> manager(world.manager);
            manager->context = 0;
            ASSERT_EQ(game::online::InitOnlineManager(world.manager), 1u);
            game::online::UpdateOnlineManager(world.manager);
            EXPECT_EQ(manager->liveConnected, 0) << "nothing was told before the manager listened";
            zuk::TellOnlineConnectionOnceHeard();
            game::online::UpdateOnlineManager(world.manager);
            EXPECT_EQ(manager->liveConnected, online ? 1 : 0);
            // Told once: a listener made later hears nothing more.
            const xapi::Handle later = xapi::CreateNotificationListener(2);
            zuk::TellOnlineConnectionOnceHeard();
            const guest::GuestAddress id = Alloc(4), parameter = Alloc(4);
            EXPECT_EQ(xapi::XNotifyGetNext(later, 0, id, parameter), 0u);
            zuk::TearDownOnlineService();
        }
    }

}  // namespace
