// The summary: one line for each track, for people and for scripts, its
// columns separated by tabs so that cut and spreadsheets take it as it is;
// the last names the transformation that placed the positions.
// The texts hold no tab or line end: names are cleaned of control
// characters before they get here.

#include <cstdio>
#include <string>

#include "formats/formats.hpp"
#include "text/number_text.hpp"

namespace navlog::exporter {
namespace {

class SummaryWriter final : public DocumentWriter {
  public:
    SummaryWriter(std::FILE *out, const WriterOptions &options)
        : out_(out), transformation_(options.transformation) {
        std::fputs("file\tname\trecorded\tpoints\tleft_out\tdistance_km\tsouth\twest\tnorth\teast"
                   "\ttransformation\n",
                   out_);
    }
    void begin_track(const TrackInfo &t) override {
        track_ = t;
    }
    void point(std::uint32_t, Position) override {}
    void end_track(const TrackStats &stats) override {
        std::fprintf(out_, "%s\t%s\t%s\t%u\t%u\t%.3f", track_.source.c_str(), track_.name.c_str(),
                     track_.recorded ? track_.recorded->c_str() : "",
                     static_cast<unsigned>(stats.points), static_cast<unsigned>(stats.left_out),
                     stats.distance_m / 1000);
        if (stats.points > 0)
            std::fprintf(out_, "\t%s\t%s\t%s\t%s", coordinate(stats.south).c_str(),
                         coordinate(stats.west).c_str(), coordinate(stats.north).c_str(),
                         coordinate(stats.east).c_str());
        else
            std::fputs("\t\t\t\t", out_);
        std::fprintf(out_, "\t%s\n", transformation_.c_str());
    }
    void end() override {}

  private:
    std::FILE *out_;
    std::string transformation_;  // the same for every track of the run
    TrackInfo track_;
};

}  // namespace

std::unique_ptr<DocumentWriter> make_summary_writer(std::FILE *out, const WriterOptions &options) {
    return std::make_unique<SummaryWriter>(out, options);
}

}  // namespace navlog::exporter
