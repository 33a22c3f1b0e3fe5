#include "standins/audio/xma2_decoder.h"

#include <cstring>
#include <mutex>

#include "standins/audio/control.h"

#if ZUK_HAVE_AVCODEC
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}
#endif

namespace xaudio {

#if ZUK_HAVE_AVCODEC

namespace {

void PutLe16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}
void PutLe32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

class AvXma2Decoder final : public Xma2Decoder {
public:
    AvXma2Decoder(AVCodecContext* context, AVPacket* packet, AVFrame* frame, uint32_t channels)
        : context_(context), packet_(packet), frame_(frame), channels_(channels) {}
    ~AvXma2Decoder() override {
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&context_);
    }

    void Decode(const uint8_t* data, uint32_t bytes, std::vector<float>* out) override {
        out->clear();
        avcodec_flush_buffers(context_);
        for (uint32_t at = 0; at + kXmaPacketBytes <= bytes; at += kXmaPacketBytes) {
            if (av_new_packet(packet_, kXmaPacketBytes) < 0) break;
            std::memcpy(packet_->data, data + at, kXmaPacketBytes);
            int sent = avcodec_send_packet(context_, packet_);
            av_packet_unref(packet_);
            if (sent < 0 && sent != AVERROR(EAGAIN)) continue;  // a damaged packet gives nothing
            Drain(out);
        }
        if (avcodec_send_packet(context_, nullptr) >= 0) Drain(out);
    }

    uint32_t channels() const override { return channels_; }

private:
    void Drain(std::vector<float>* out) {
        while (avcodec_receive_frame(context_, frame_) >= 0) {
            int count = frame_->nb_samples;
            int planes = frame_->ch_layout.nb_channels;
            if (frame_->format == AV_SAMPLE_FMT_FLTP && planes == static_cast<int>(channels_) && count > 0) {
                size_t base = out->size();
                out->resize(base + static_cast<size_t>(count) * channels_);
                for (int c = 0; c < planes; ++c) {
                    const float* plane = reinterpret_cast<const float*>(frame_->extended_data[c]);
                    for (int i = 0; i < count; ++i) (*out)[base + static_cast<size_t>(i) * channels_ + c] = plane[i];
                }
            }
            av_frame_unref(frame_);
        }
    }

    AVCodecContext* context_;
    AVPacket* packet_;
    AVFrame* frame_;
    uint32_t channels_;
};

}  // namespace

std::unique_ptr<Xma2Decoder> Xma2Decoder::Create(const XMA2WAVEFORMATEX& format) {
    uint32_t channels = format.nChannels;
    uint32_t rate = format.nSamplesPerSec;
    if (channels == 0 || channels > 8 || rate == 0 || rate > 384000) return nullptr;
    // Damaged packets are expected input here: the decoder's own complaints stay out of the log.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_XMA2);
    if (!codec) return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context) return nullptr;
    context->sample_rate = static_cast<int>(rate);
    av_channel_layout_default(&context->ch_layout, static_cast<int>(channels));
    context->block_align = kXmaPacketBytes;
    // The decoder reads the format's tail after the common wave fields, in
    // little-endian order: built here from the big-endian record.
    constexpr int kExtraBytes = 34;
    context->extradata = static_cast<uint8_t*>(av_mallocz(kExtraBytes + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!context->extradata) {
        avcodec_free_context(&context);
        return nullptr;
    }
    context->extradata_size = kExtraBytes;
    uint8_t* e = context->extradata;
    PutLe16(e + 0, format.NumStreams);
    PutLe32(e + 2, format.ChannelMask);
    PutLe32(e + 6, format.SamplesEncoded);
    PutLe32(e + 10, format.BytesPerBlock);
    PutLe32(e + 14, format.PlayBegin);
    PutLe32(e + 18, format.PlayLength);
    PutLe32(e + 22, format.LoopBegin);
    PutLe32(e + 26, format.LoopLength);
    e[30] = format.LoopCount;
    e[31] = format.EncoderVersion;
    PutLe16(e + 32, format.BlockCount);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (!packet || !frame || avcodec_open2(context, codec, nullptr) < 0) {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
        return nullptr;
    }
    return std::make_unique<AvXma2Decoder>(context, packet, frame, channels);
}

bool HasXma2Decoder() { return avcodec_find_decoder(AV_CODEC_ID_XMA2) != nullptr; }

#else

std::unique_ptr<Xma2Decoder> Xma2Decoder::Create(const XMA2WAVEFORMATEX&) { return nullptr; }
bool HasXma2Decoder() { return false; }

#endif

}  // namespace xaudio
