// The texts that show a region: the two headlines of the result screen and
// the lines of its ranges panel.  The screen draws them, --ranges prints
// them, the page and the terminal show them: each is made here once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/region.h"

// The headline texts, region_titles 1..4 of the program: 1 the start of the
// first headline (P follows), 2..4 the case headlines.  Any other index is a
// range error (201).
std::string region_title(int index);  // in the language chosen
// The headline of a case: region_title 2, 3 or 4.
std::string case_headline(CaseTitle title);
// The panel labels, range_labels 1..7, each ten characters: "Re_min1 = ",
// "Re_max1 = ", "Re_min2 = ", "Re_max2 = ", "Re_min  = ", "Re_max  = ",
// "Im_max  = ".  Any other index is a range error (201).
const std::string& range_label(int index);

// One line of the panel: the label ends at the panel's centre line and the
// value starts there.  A minimum and its maximum share one width (the longer
// of their texts), and the minimum takes the exponent form when either of
// the two needs it.
struct PanelLine {
    std::string label;  // ten characters
    std::string value;  // format_real of the number in width
    int16_t width = 0;  // 0: the value's own
};

// The result screen's texts for one region.
struct ResultPanel {
    std::string p_text;         // P as the first headline shows it: at most 20 characters
    std::string headline;       // region_title(1) + p_text
    std::string case_headline;  // the headline of the case
    // Re_min and Re_max of each interval the panel lists (the extent of a
    // wide region in place of its interval), labelled 1 and 2 when there are
    // two intervals.
    std::vector<PanelLine> ranges;
    PanelLine im_max;  // the largest ordinate

    // Intervals listed: ranges.size() / 2.
    int interval_lines() const { return static_cast<int>(ranges.size() / 2); }
    // The lines as --ranges prints them, each ending in a newline: the two
    // headlines, the ranges, the largest ordinate.
    std::string text() const;
};

ResultPanel result_panel(const RegionState& region);
