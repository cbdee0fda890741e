#include "BrowserWrapper.h"

// Neutral bodies until the V8 control-script host fills them in.

bool BrowserWrapper::Init(const char* source)
{
    return true;
}

void BrowserWrapper::DeInit() {}

std::string BrowserWrapper::RewriteSrc(const std::string& src)
{
    return src;
}

bool BrowserWrapper::GetBoolKestuProp(const char* name, bool defaultValue)
{
    return defaultValue;
}

int BrowserWrapper::GetIntKestuProp(const char* name, int defaultValue)
{
    return defaultValue;
}

std::string BrowserWrapper::GetStringKestuProp(const char* name, const std::string& defaultValue)
{
    return defaultValue;
}

void BrowserWrapper::JSInitialize() {}
void BrowserWrapper::JSClose() {}
void BrowserWrapper::JSPlay() {}
void BrowserWrapper::JSPause() {}
void BrowserWrapper::JSStep(bool back) {}
void BrowserWrapper::JSBigStep(bool back) {}
void BrowserWrapper::JSLeft() {}
void BrowserWrapper::JSRight() {}
void BrowserWrapper::JSUp() {}
void BrowserWrapper::JSDown() {}
void BrowserWrapper::JSEnter() {}
void BrowserWrapper::JSBack() {}
void BrowserWrapper::JSVolume(int volume) {}
void BrowserWrapper::JSActivateExt(int id) {}
void BrowserWrapper::JSActivateKeyboardCallback(const std::string& name, const std::string& text, bool confirmed) {}
void BrowserWrapper::JSNewWindow(KestuWindow* window) {}
void BrowserWrapper::JSPreCreateWindow(KestuWindow* window) {}
void BrowserWrapper::ExpireTimers() {}
