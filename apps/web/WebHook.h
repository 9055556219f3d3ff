// The test hook behind window.grooble: the headless runner's commands (tap and drag by
// hierarchy path, state dump) run against the live web game. Commands are JSON objects such
// as {"tap": "Canvas/Menu/Play"} or {"state": true}; answers are JSON. Main thread only.
#pragma once
#include <string>

class GameHost;

class WebHook {
public:
    explicit WebHook(GameHost& host) : host_(host) {}
    std::string Run(const std::string& json);
    // Escape / the browser's back: closes the open popup or goes back one screen.
    void Back();

private:
    GameHost& host_;
};
