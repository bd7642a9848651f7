#pragma once

#include <functional>

// Whether the programs of the social services are on the device. None of them exist on the
// desktop, so the answer is no unless a test says otherwise.
namespace SocialApps {
enum class App { WeChat, QQ, Weibo };

bool isInstalled(App app);
// Tests: answer with `check`; an empty check restores the desktop's answer.
void setInstalledCheck(std::function<bool(App)> check);
}
