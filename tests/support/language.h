// The language of the messages for one test: the one named while the
// object lives, Polish (the program's own) again after it.
#pragma once

#include "platform/messages.h"

struct ScopedLanguage {
    explicit ScopedLanguage(const char* language) { set_language(language); }
    ~ScopedLanguage() { set_language("pl"); }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;
};
