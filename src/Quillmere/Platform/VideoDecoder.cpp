// The FFmpeg side of video stills, built as a module of its own that the application loads
// on the first recording it shows: FFmpeg's libraries stay out of the process until then.

#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <QTransform>

#include <cmath>
#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
}

namespace {

double rotation(const qint32* matrix);

struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct ScalerFreer {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

// Reads packets of `stream` until the decoder gives its first picture; drains the decoder at
// the end of the file, since some codecs hold frames back.
bool decodeFirst(AVFormatContext* format, AVCodecContext* codec, int stream, AVFrame* frame)
{
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    if (!packet)
        return false;
    bool draining = false;
    while (true) {
        int received = avcodec_receive_frame(codec, frame);
        if (received == 0)
            return true;
        if (received != AVERROR(EAGAIN) || draining)
            return false;
        const int read = av_read_frame(format, packet.get());
        if (read < 0) {
            draining = true;
            if (avcodec_send_packet(codec, nullptr) < 0)
                return false;
            continue;
        }
        if (packet->stream_index == stream) {
            const int sent = avcodec_send_packet(codec, packet.get());
            if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
                av_packet_unref(packet.get());
                return false;
            }
        }
        av_packet_unref(packet.get());
    }
}

QImage decode(const QString& path, QSize bound)
{
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.toLocal8Bit().constData(), nullptr, nullptr) < 0)
        return {};
    std::unique_ptr<AVFormatContext, FormatCloser> format(opened);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return {};
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (index < 0 || !decoder)
        return {};
    AVStream* stream = format->streams[index];

    std::unique_ptr<AVCodecContext, CodecFreer> codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0)
        return {};
    // One thread: the work already runs off the GUI thread and decodes a single frame.
    codec->thread_count = 1;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return {};

    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!frame || !decodeFirst(format.get(), codec.get(), index, frame.get()))
        return {};
    if (frame->width <= 0 || frame->height <= 0)
        return {};

    // The picture as it is meant to be seen: non-square pixels widened, then turned.
    const AVRational sar = av_guess_sample_aspect_ratio(format.get(), stream, frame.get());
    double shownWidth = frame->width;
    if (sar.num > 0 && sar.den > 0)
        shownWidth = frame->width * av_q2d(sar);
    const double degrees =
        rotation(reinterpret_cast<const qint32*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr)));
    const bool quarterTurn = std::fmod(std::round(degrees / 90), 2) != 0;
    const QSizeF shown = quarterTurn ? QSizeF(frame->height, shownWidth) : QSizeF(shownWidth, frame->height);
    QSizeF fitted = shown;
    if (shown.width() > bound.width() || shown.height() > bound.height())
        fitted = shown.scaled(QSizeF(bound), Qt::KeepAspectRatio);
    QSize target(std::max(1, int(std::lround(fitted.width()))), std::max(1, int(std::lround(fitted.height()))));
    if (quarterTurn)
        target.transpose();

    std::unique_ptr<SwsContext, ScalerFreer> scaler(
        sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), target.width(), target.height(),
                       AV_PIX_FMT_RGB32, SWS_AREA, nullptr, nullptr, nullptr));
    if (!scaler)
        return {};
    // AV_PIX_FMT_RGB32 is 0xAARRGGBB in native order, the layout of QImage's RGB32.
    QImage image(target, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0)
        return {};
    if (degrees != 0) {
        image = image.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation);
        // A turn that is not a quarter grows the picture's bounding box past the bound.
        if (image.width() > bound.width() || image.height() > bound.height())
            image = image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

double rotation(const qint32* matrix)
{
    if (!matrix)
        return 0;
    // FFmpeg's getter gives the turn as a counter-clockwise angle; the picture is shown turned
    // by it, so clockwise that is its negative.
    const double counterClockwise = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (std::isnan(counterClockwise))
        return 0;
    double clockwise = std::fmod(-counterClockwise, 360.0);
    if (clockwise < 0)
        clockwise += 360;
    // Near-whole angles come from rounding in the fixed-point matrix.
    const double whole = std::round(clockwise);
    if (std::abs(clockwise - whole) < 1e-3)
        clockwise = whole == 360 ? 0 : whole;
    return clockwise;
}

} // namespace

extern "C" Q_DECL_EXPORT double quillmere_video_rotation(const qint32* matrix)
{
    return rotation(matrix);
}

extern "C" Q_DECL_EXPORT void quillmere_video_first(const QString* path, QSize bound, QImage* out)
{
    // A file that is not a video is an expected answer here (no picture), not something to
    // print on the terminal.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
    *out = decode(*path, bound);
}
