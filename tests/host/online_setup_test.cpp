// The online service set up from the flags: nothing without --online; with
// it the shared folder, a claimed or given loopback address, the port base
// and the signed-in profile; addresses off the loopback net refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "host/online_setup.h"
#include "standins/xapi/net.h"
#include "standins/xapi/online.h"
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

}  // namespace
