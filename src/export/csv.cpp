// CSV (RFC 4180): one record for each point.

#include <cstdio>

#include "document.hpp"
#include "text.hpp"

namespace navlog::exporter {
namespace {

// RFC 4180 ends every record, the header's too, with CR LF.
class CsvWriter final : public DocumentWriter {
  public:
    explicit CsvWriter(std::FILE *out) : out_(out), points_(out) {
        std::fputs("file,point,latitude,longitude,track\r\n", out_);
    }
    void begin_track(const TrackInfo &t) override {
        file_ = csv_field(t.source);
        ++track_;
    }
    void point(std::uint32_t number, Position p) override {
        points_.text(file_)
            .text(",")
            .number(number)
            .text(",")
            .coordinate(p.latitude)
            .text(",")
            .coordinate(p.longitude)
            .text(",")
            .number(track_)
            .text("\r\n");
    }
    void end_track(const TrackStats &) override {
        points_.flush();
    }
    void end() override {}

  private:
    std::FILE *out_;
    PointText points_;
    std::string file_;
    std::uint32_t track_ = 0;  // in the run, so that the same file given twice is two tracks
};

}  // namespace

std::unique_ptr<DocumentWriter> make_csv_writer(std::FILE *out, const WriterOptions &options) {
    (void)options;
    return std::make_unique<CsvWriter>(out);
}

}  // namespace navlog::exporter
