// Program entry: flags, environment, early logging, the UI thread's context, the
// title's application, its initialise step, the message loop and teardown.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/vostremalin2_app.h"
#include "zuk/cvar.h"
#include "zuk/logging_setup.h"
#include "zuk/ui/windowed_app_context.h"

int main(int argc, char** argv) {
    // Arguments arrive as UTF-8 on this platform; the program path is argument 0.
    std::vector<std::string> arguments(argv, argv + argc);
    std::vector<char*> pointers;
    pointers.reserve(arguments.size());
    for (auto& argument : arguments) pointers.push_back(argument.data());
    const std::vector<std::string> positional = zuk::cvar::Init(int(pointers.size()), pointers.data());
    zuk::cvar::ApplyEnvironment();
    zuk::InitLoggingEarly();

    int exit_code = 1;
    {
        zuk::ui::SDLWindowedAppContext app_context;
        if (!app_context.Initialize()) return 1;
        // The apartment initialisation of the UI thread has no counterpart here.

        std::unique_ptr<zuk::ui::WindowedApp> app = zuk::GetAppFactory()(app_context);
        std::map<std::string, std::string> options;
        const auto& names = app->GetPositionalOptionNames();
        const size_t filed = std::min(names.size(), positional.size());
        for (size_t i = 0; i < filed; ++i) options[names[i]] = positional[i];
        app->SetPositionalOptions(std::move(options));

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
