/*
 * Builds the display strings for an already classified region. result_panel formats P, fetches the
 * headlines and labels through bounds-checked tables counted from 1, and stores a minimum and a
 * maximum line for each listed interval; text then joins those stored strings with newlines.
 * Headlines pass through tr on each fetch, while range labels are returned as they stand in the
 * table.
 */
#include "core/result_panel.h"

#include <algorithm>
#include <array>

#include "core/realfmt.h"
#include "platform/messages.h"

namespace {

// clang-format off
const std::array<std::string, 4> region_titles = {
    "OBSZAR STABILNOSCI ABSOLUTNEJ METODY DLA   P = a*v = ",
    "OBSZAR SPOJNY",
    "OBIE CZESCI OBSZARU",
    "CZESC OBSZARU BLIZSZA  (0,0)",
};

// The order matters: result_panel steps through adjacent minimum and maximum labels from 1 or 5,
// and takes 7 for the ordinate.
const std::array<std::string, 7> range_labels = {
    "Re_min1 = ", "Re_max1 = ", "Re_min2 = ", "Re_max2 = ", "Re_min  = ", "Re_max  = ", "Im_max  = ",
};
// clang-format on

template <std::size_t N>
const std::string& entry(const std::array<std::string, N>& table, int index, const char* where) {
    // Index 0 must stop here, because index - 1 would become a huge unsigned subscript.
    if (index < 1 || index > static_cast<int>(N)) run_error(rt_range_check, where);
    return table[static_cast<std::size_t>(index - 1)];
}

}  // namespace

std::string region_title(int index) {
    return tr(entry(region_titles, index, "region_title"));
}

std::string case_headline(CaseTitle title) {
    switch (title) {
        case CaseTitle::connected:
            return region_title(2);
        case CaseTitle::both_parts:
            return region_title(3);
        case CaseTitle::near_part:
            return region_title(4);
    }
    // Reached only by a value outside the three enumerators.
    run_error(rt_range_check, "case_headline");
}

const std::string& range_label(int index) {
    return entry(range_labels, index, "range_label");
}

std::string ResultPanel::text() const {
    std::string r = headline + "\n" + case_headline + "\n";
    for (const PanelLine& line : ranges) r += line.label + line.value + "\n";
    return r + im_max.label + im_max.value + "\n";
}

ResultPanel result_panel(const RegionState& region) {
    ResultPanel panel;
    bool exponent_form = false;
    panel.p_text = cut(format_real(region.param_p, 0, exponent_form), 20);
    panel.headline = region_title(1) + panel.p_text;
    panel.case_headline = case_headline(region.case_title);

    if (region.interval_count < 1 || region.interval_count > 2) run_error(rt_range_check, "result panel");
    // Two intervals are numbered (labels 1..4), one is not (labels 5, 6).
    int label = region.interval_count == 2 ? 1 : 5;
    for (const RealInterval& interval : region.listed_intervals()) {
        bool min_exp = false, max_exp = false;
        // This pass at width 0 only measures: texts of 6 and 9 characters give both lines width 9.
        const std::size_t w = std::max(format_real(interval.re_min, 0, min_exp).size(),
                                       format_real(interval.re_max, 0, max_exp).size());
        const int16_t width = ck16(static_cast<long long>(w));
        bool e = min_exp || max_exp;
        const std::string min_text = format_real(interval.re_min, width, e);
        // The minimum goes first to match the label order, and interval_lines relies on two
        // entries per interval.
        panel.ranges.push_back({range_label(label++), min_text, width});
        // A fresh flag keeps an exponent form needed only by the minimum from being passed on to
        // the maximum.
        bool reset = false;
        panel.ranges.push_back({range_label(label++), format_real(interval.re_max, width, reset), width});
    }
    bool im_exp = false;
    panel.im_max = {range_label(7), format_real(region.im_max, 0, im_exp), 0};
    return panel;
}
