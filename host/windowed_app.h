// The base of a windowed application: its context, names and positional options.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zuk::ui {

class WindowedAppContext;

class WindowedApp {
public:
    virtual ~WindowedApp() = default;
    WindowedApp(const WindowedApp&) = delete;
    WindowedApp& operator=(const WindowedApp&) = delete;

    // True: run the message loop.
    virtual bool OnInitialize() = 0;
    virtual void OnDestroy() {}
    // The program cannot start (no display): the reason goes where the player will look.
    virtual void OnStartupFailure(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

    WindowedAppContext& app_context() const { return *app_context_; }
    const std::string& GetName() const { return name_; }
    const std::string& second_name() const { return second_name_; }
    const std::vector<std::string>& GetPositionalOptionNames() const { return positional_option_names_; }
    const std::map<std::string, std::string>& positional_options() const { return positional_options_; }
    void SetPositionalOptions(std::map<std::string, std::string> options) { positional_options_ = std::move(options); }

protected:
    WindowedApp(WindowedAppContext& app_context, std::string name, std::string second_name = {},
                std::vector<std::string> positional_option_names = {})
        : app_context_(&app_context),
          name_(std::move(name)),
          second_name_(std::move(second_name)),
          positional_option_names_(std::move(positional_option_names)) {}

private:
    WindowedAppContext* app_context_;
    std::string name_;
    std::string second_name_;
    std::vector<std::string> positional_option_names_;
    std::map<std::string, std::string> positional_options_;
};

using AppFactory = std::unique_ptr<WindowedApp> (*)(WindowedAppContext& app_context);

}  // namespace zuk::ui
