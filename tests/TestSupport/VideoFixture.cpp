/*
 * Encodes one two-coloured picture five times and muxes the frames into an MP4 file with FFmpeg.
 * The order of the steps matters: the encoder is opened before its parameters are copied to the
 * stream, and the file is opened before the header is written. Then come the frames, a flush of
 * the encoder and the trailer. An Output holds the FFmpeg objects for the length of the call, so a
 * failure at any step can simply return.
 */
#include "VideoFixture.h"

#include <QImage>
#include <QPainter>

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
}

namespace Testing {

namespace {

// Owns what writeVideo() allocates. The pointers start out null and the free functions used here
// accept null, so the destructor suits a half-built Output too.
struct Output {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    ~Output()
    {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        // The file handle hangs on the format context, so it has to be closed before the context
        // is freed.
        if (format && format->pb)
            avio_closep(&format->pb);
        avformat_free_context(format);
    }
};

// Returns false so that a caller can report and leave in one statement; `error` may be null.
bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// Sends `frame` (or the end, for nullptr) and writes every packet that comes out.
bool encode(Output& out, AVStream* stream, AVFrame* frame)
{
    if (avcodec_send_frame(out.codec, frame) < 0)
        return false;
    while (true) {
        const int received = avcodec_receive_packet(out.codec, out.packet);
        // EAGAIN means the encoder wants another frame first, so one call may write no packet at
        // all. EOF comes once the encoder has been flushed.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0)
            return false;
        // Packets come out in the encoder's 1/25 s ticks, but the muxer may pick another time base
        // when it writes the header. With 1/12800, for example, tick 3 becomes 1536.
        av_packet_rescale_ts(out.packet, out.codec->time_base, stream->time_base);
        out.packet->stream_index = stream->index;
        // Takes over the packet's data and leaves the packet blank, ready for the next round.
        if (av_interleaved_write_frame(out.format, out.packet) < 0)
            return false;
    }
}

} // namespace

bool writeVideo(const QString& path, QSize size, const QColor& left, const QColor& right, double rotation,
                QString* error)
{
    const QByteArray file = path.toLocal8Bit();
    Output out;
    if (avformat_alloc_output_context2(&out.format, nullptr, "mp4", file.constData()) < 0)
        return fail(error, "no mp4 muxer");
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!encoder)
        return fail(error, "no MPEG-4 encoder");
    AVStream* stream = avformat_new_stream(out.format, nullptr);
    out.codec = avcodec_alloc_context3(encoder);
    if (!stream || !out.codec)
        return fail(error, "out of memory");
    out.codec->width = size.width();
    out.codec->height = size.height();
    out.codec->time_base = {1, 25};
    out.codec->framerate = {25, 1};
    out.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    out.codec->gop_size = 5;
    // Plenty of bits for a tiny picture, so the colours come back nearly as they went in.
    out.codec->bit_rate = 4'000'000;
    out.codec->qmax = 2;
    // Has to be set before the encoder is opened, which is when the codec headers are put aside
    // for the container instead of into the stream.
    if (out.format->oformat->flags & AVFMT_GLOBALHEADER)
        out.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(out.codec, encoder, nullptr) < 0)
        return fail(error, "cannot open the encoder");
    if (avcodec_parameters_from_context(stream->codecpar, out.codec) < 0)
        return fail(error, "cannot copy the stream parameters");
    stream->time_base = out.codec->time_base;
    // The matrix only describes the turn; the encoded pixels stay unrotated. It is attached before
    // the header is written, so that the muxer knows of it.
    if (rotation != 0) {
        auto* matrix =
            reinterpret_cast<int32_t*>(av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
        if (!matrix)
            return fail(error, "cannot add the display matrix");
        av_display_rotation_set(matrix, rotation);
    }
    if (avio_open(&out.format->pb, file.constData(), AVIO_FLAG_WRITE) < 0)
        return fail(error, "cannot open " + path);
    if (avformat_write_header(out.format, nullptr) < 0)
        return fail(error, "cannot write the header");

    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(QRect(0, 0, size.width() / 2, size.height()), left);
    // The right half takes the odd column: a width of 5 gives 2 columns left and 3 right.
    painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), right);
    painter.end();

    out.frame = av_frame_alloc();
    out.packet = av_packet_alloc();
    if (!out.frame || !out.packet)
        return fail(error, "out of memory");
    // av_frame_get_buffer() works out the plane sizes from these three fields, so they come first.
    out.frame->format = out.codec->pix_fmt;
    out.frame->width = size.width();
    out.frame->height = size.height();
    if (av_frame_get_buffer(out.frame, 0) < 0)
        return fail(error, "cannot allocate a frame");
    out.scaler = sws_getContext(size.width(), size.height(), AV_PIX_FMT_RGB32, size.width(), size.height(),
                                AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
    if (!out.scaler)
        return fail(error, "cannot convert the picture");
    // RGB32 is a packed format, so only the first plane and stride are used.
    const uint8_t* planes[4] = {picture.constBits(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(picture.bytesPerLine()), 0, 0, 0};
    for (int i = 0; i < 5; ++i) {
        // The encoder may still hold a reference to the previous frame's buffer; this gives the
        // frame a buffer of its own before it is drawn over.
        if (av_frame_make_writable(out.frame) < 0)
            return fail(error, "cannot write a frame");
        sws_scale(out.scaler, planes, strides, 0, size.height(), out.frame->data, out.frame->linesize);
        // Counted in ticks of 1/25 s, so the five frames last 0.2 s.
        out.frame->pts = i;
        if (!encode(out, stream, out.frame))
            return fail(error, "cannot encode a frame");
    }
    // A null frame flushes out packets the encoder still holds, which must be written before the
    // trailer.
    if (!encode(out, stream, nullptr))
        return fail(error, "cannot finish the stream");
    if (av_write_trailer(out.format) < 0)
        return fail(error, "cannot write the trailer");
    return true;
}

} // namespace Testing
