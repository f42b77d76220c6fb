// CSV (RFC 4180): one record for each point.

#include <cstdio>
#include <string>

#include "formats/formats.hpp"
#include "text/number_text.hpp"
#include "text/point_text.hpp"
#include "text/text.hpp"

namespace navlog::exporter {
namespace {

// RFC 4180 ends every record, the header's too, with CR LF.
class CsvWriter final : public DocumentWriter {
  public:
    explicit CsvWriter(std::FILE *out) : out_(out), points_(out) {
        std::fputs("file,point,latitude,longitude,track\r\n", out_);
    }
    void begin_track(const TrackInfo &t) override {
        // What a track's lines share is formed once.
        head_ = csv_field(t.source) + ",";
        tail_ = "," + std::to_string(++track_) + "\r\n";
    }
    void point(std::uint32_t number, Position p) override {
        points_.text(head_);
        points_.line()
            .number(number)
            .text(",")
            .coordinate(p.latitude)
            .text(",")
            .coordinate(p.longitude)
            .text(tail_);
    }
    void end_track(const TrackStats &) override {
        points_.flush();
    }
    void end() override {}

  private:
    std::FILE *out_;
    PointText points_;
    std::string head_;         // the file's field and a comma
    std::string tail_;         // a comma, the track's number and the end of the line
    std::uint32_t track_ = 0;  // in the run, so that the same file given twice is two tracks
};

}  // namespace

std::unique_ptr<DocumentWriter> make_csv_writer(std::FILE *out, const WriterOptions &options) {
    (void)options;
    return std::make_unique<CsvWriter>(out);
}

}  // namespace navlog::exporter
