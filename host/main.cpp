// Program entry: flags, environment, early logging, the UI thread's context, the
// title's application, its initialise step, the message loop and teardown.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/fixture_image_values.h"
#include "host/vostremalin2_app.h"
#include "zuk/cvar.h"
#include "zuk/filesystem.h"
#include "zuk/logging_setup.h"
#include "zuk/ui/message_box.h"
#include "zuk/ui/windowed_app_context.h"

int main(int argc, char** argv) {
    // Message boxes are shown by the program started again for the purpose (so a signal can end them).
    if (argc >= 2 && std::string_view(argv[1]) == zuk::kMessageBoxHelperArgument) {
        return zuk::RunMessageBoxHelper(argc, argv);
    }
    zuk::UseMessageBoxHelper();
    zuk::Vostremalin2App::SetImageValuesFiller(&zuk::FillFixtureImageValues);

    // Arguments arrive as UTF-8 on this platform; the program path is argument 0.
    std::vector<std::string> arguments(argv, argv + argc);
    std::vector<char*> pointers;
    pointers.reserve(arguments.size());
    for (auto& argument : arguments) pointers.push_back(argument.data());
    const std::vector<std::string> positional = zuk::cvar::Init(int(pointers.size()), pointers.data());
    zuk::cvar::ApplyEnvironment();
    if (zuk::cvar::HelpRequested()) {
        // No window and no log: the help goes to standard output, problems with the other
        // arguments to standard error.
        for (const auto& message : zuk::cvar::TakeStartupMessages()) std::fprintf(stderr, "%s\n", message.c_str());
        const std::string name = zuk::kVostremalin2ShortName;
        std::fputs(zuk::cvar::HelpText(name, name + ".toml").c_str(), stdout);
        return 0;
    }
    zuk::InitLoggingEarly();
    // Before SDL starts: without a session runtime folder its libraries print an error on every
    // start that says nothing to a player.
    zuk::ui::UsePrivateRuntimeFolderWhenUnset(zuk::kVostremalin2ShortName);

    int exit_code = 1;
    {
        zuk::ui::SDLWindowedAppContext app_context;
        const bool context_ready = app_context.Initialize();
        // The apartment initialisation of the UI thread has no counterpart here.

        std::unique_ptr<zuk::ui::WindowedApp> app = zuk::GetAppFactory()(app_context);
        std::map<std::string, std::string> options;
        const auto& names = app->GetPositionalOptionNames();
        const size_t filed = std::min(names.size(), positional.size());
        for (size_t i = 0; i < filed; ++i) options[names[i]] = positional[i];
        for (size_t i = filed; i < positional.size(); ++i) {
            zuk::cvar::KeepStartupMessage("Argument '" + zuk::string::printable(positional[i]) +
                                          "' is not a flag and was ignored: flags begin with two dashes "
                                          "(e.g. --game_data_root=/path/to/game); --help lists them");
        }
        app->SetPositionalOptions(std::move(options));

        if (!context_ready) {
            app->OnStartupFailure(app_context.error());
            app->OnDestroy();
            return 1;
        }
        if (app->OnInitialize()) {
            exit_code = app_context.RunMainMessageLoop();
        } else {
            exit_code = 1;
        }
        app_context.ExecutePendingFunctionsFromUIThread(false);
        app->OnDestroy();
        app.reset();
    }
    return exit_code;
}
