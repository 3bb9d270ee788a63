// The screens a run waited on, read from its snapshot directory and named by
// what they show, so that a test asks for "the second P form" rather than
// for a snapshot number.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"

struct ShownScreen {
    std::string name;
    std::filesystem::path text, attrs,
        picture;  // text screens have the first two, the graphics screen the last
};

// What a screen is, from its text (the graphics screen has none).
inline std::string screen_name(const std::string& text) {
    auto has = [&](const char* s) { return text.find(s) != std::string::npos; };
    if (has("Czy koniec pracy programu")) return "end question";
    if (has("Podaj wartosc parametru")) return "P form";
    if (has("Graph message:- ")) return "graph message";
    if (snapshot_line(text, 25).find("Pg") != std::string::npos) return "help";
    if (has("Enter - start")) return "title";
    if (has("Oferta programu OBRAVIK")) return "menu";
    return "other";
}

class ShownScreens {
  public:
    explicit ShownScreens(const std::filesystem::path& dir) {
        for (int i = 0;; ++i) {
            char stem[16];
            std::snprintf(stem, sizeof stem, "%03d", i);
            ShownScreen s;
            if (std::filesystem::exists(dir / (std::string(stem) + ".png"))) {
                s.name = "result";
                s.picture = dir / (std::string(stem) + ".png");
            } else if (std::filesystem::exists(dir / (std::string(stem) + ".txt"))) {
                s.text = dir / (std::string(stem) + ".txt");
                s.attrs = dir / (std::string(stem) + ".attr");
                s.name = screen_name(slurp(s.text));
            } else {
                break;
            }
            screens_.push_back(s);
        }
    }

    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const auto& s : screens_) n.push_back(s.name);
        return n;
    }

    // The nth screen (from 1) of that name; an empty one, and a failed test, when there is none.
    const ShownScreen& get(const std::string& name, int nth = 1) const {
        for (const auto& s : screens_)
            if (s.name == name && --nth == 0) return s;
        ADD_FAILURE() << "no " << name << " screen among the snapshots";
        static const ShownScreen none;
        return none;
    }
    std::string text(const std::string& name, int nth = 1) const { return read(get(name, nth).text); }
    std::string attrs(const std::string& name, int nth = 1) const { return read(get(name, nth).attrs); }
    std::filesystem::path picture(const std::string& name, int nth = 1) const {
        return get(name, nth).picture;
    }

  private:
    static std::string read(const std::filesystem::path& p) { return p.empty() ? std::string() : slurp(p); }
    std::vector<ShownScreen> screens_;
};
