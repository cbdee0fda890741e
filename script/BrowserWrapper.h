#pragma once

#include <string>

class KestuWindow;

// The control-script host: the player's calls into the site's control
// script (its "kestu" object and handlers).
class BrowserWrapper {
public:
    // source: the control-script location, or null.
    bool Init(const char* source);
    void DeInit();

    // The control script's rewriteSrc; the address unchanged without one.
    std::string RewriteSrc(const std::string& src);
    bool GetBoolKestuProp(const char* name, bool defaultValue);
    int GetIntKestuProp(const char* name, int defaultValue);
    std::string GetStringKestuProp(const char* name, const std::string& defaultValue);

    void JSInitialize();
    void JSClose();
    void JSPlay();
    void JSPause();
    void JSStep(bool back);
    void JSBigStep(bool back);
    void JSLeft();
    void JSRight();
    void JSUp();
    void JSDown();
    void JSEnter();
    void JSBack();
    void JSVolume(int volume);
    void JSActivateExt(int id);
    void JSActivateKeyboardCallback(const std::string& name, const std::string& text, bool confirmed);
    void JSNewWindow(KestuWindow* window);
    void JSPreCreateWindow(KestuWindow* window);

    // Runs the script timers that are due.
    void ExpireTimers();
};
