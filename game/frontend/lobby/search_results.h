// The search-result list screen and its rows: the sessions an operation's
// search found, one framed row each (connection bars, context text, the
// host's name, a pip gauge, the host's locale icon and rating), for the
// player to pick one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/framework/task.h"
#include "game/records/image_constants.h"
#include "game/records/task_header.h"
#include "guest/kit.h"

namespace game::frontend {

inline constexpr GuestAddress kPipGaugeDescriptor = image::kAt82010F54;
inline constexpr uint32_t kSearchResultWindowRows = 5;

// The list, a task node built by CreateSearchResultList: the fields it and its rows read.
struct SearchResultList {
    framework::TaskHeader header;  // +0x000  the task node's own words
    be<uint32_t> entriesBegin;     // +80   SessionRecord pointers
    be<uint32_t> entriesEnd;       // +84
    be<uint32_t> entriesCapacity;  // +88
    be<uint32_t> textureBytes;     // +92   the texture data's byte count
    be<uint32_t> pad;              // +96
    be<int32_t> cursor;            // +100  the window row, 0..4
    be<int32_t> selected;          // +104  the selected entry
    be<uint32_t> rows[5];          // +108  SearchResultRow nodes, slot 0 on top
    be<uint32_t> textureData;      // +128
    be<uint32_t> textures;         // +132  the TextureSetHolder, owned
    be<uint32_t> upArrow;          // +136
    be<uint32_t> downArrow;        // +140
    be<uint32_t> blink;            // +144
    be<uint32_t> result;           // +148  2 browsing, 0 chosen, 1 search again
    uint8_t pad_98[0x1A0 - 0x98];  // +152
};
static_assert(offsetof(SearchResultList, header) == 0);
static_assert(offsetof(SearchResultList, pad) == 96 && offsetof(SearchResultList, selected) == 104);
static_assert(offsetof(SearchResultList, rows) == 108 && offsetof(SearchResultList, textures) == 132);
static_assert(offsetof(SearchResultList, result) == 148);
static_assert(sizeof(SearchResultList) == sizeof(framework::TaskNode));

struct SearchResultRow {
    framework::TaskHeader header;   // +0x000  the task node's own words
    be<float> x;                    // +80
    be<float> y;                    // +84
    be<float> depth;                // +88
    be<uint32_t> placeWord;         // +92
    be<int32_t> width;              // +96
    be<int32_t> height;             // +100
    be<uint32_t> textures;          // +104  the list's TextureSetHolder
    be<uint32_t> frame;             // +108  sprite 20
    be<uint32_t> highlightElement;  // +112  sprite 21
    be<uint32_t> bars;              // +116  sprite 22 + bars
    be<uint32_t> gauge;             // +120  the pip gauge
    be<uint32_t> icon;              // +124
    be<uint32_t> texts[3];          // +128  context text, name, rating
    uint8_t pad_8C[4];              // +140
    be<uint32_t> barCount;          // +144  0..5
    be<uint32_t> contextValue;      // +148
    be<int32_t> pips;               // +152
    be<uint32_t> property3;         // +156
    be<uint32_t> name;              // +160  the host's name, 0 without a host entry
    be<int32_t> rating;             // +164
    be<int32_t> iconCode;           // +168
    uint8_t byteAC;                 // +172  1
    uint8_t pad_AD[3];              // +173
    uint8_t highlight;              // +176
    uint8_t close;                  // +177
    uint8_t pad_B2[0x1A0 - 0xB2];   // +178
};
static_assert(offsetof(SearchResultRow, header) == 0);
static_assert(offsetof(SearchResultRow, width) == 96 && offsetof(SearchResultRow, textures) == 104);
static_assert(offsetof(SearchResultRow, gauge) == 120 && offsetof(SearchResultRow, texts) == 128);
static_assert(offsetof(SearchResultRow, barCount) == 144 && offsetof(SearchResultRow, name) == 160);
static_assert(offsetof(SearchResultRow, iconCode) == 168 && offsetof(SearchResultRow, byteAC) == 172);
static_assert(offsetof(SearchResultRow, highlight) == 176 && offsetof(SearchResultRow, close) == 177);
static_assert(sizeof(SearchResultRow) == sizeof(framework::TaskNode));

// The pip gauge: a base element and three pips.
struct PipGauge {
    framework::TaskHeader header;  // +0x000  the task node's own words
    be<uint32_t> elements[4];      // +80   base, pips 0..2
    be<uint32_t> textures;         // +96
    uint8_t pad_64[0x1A0 - 0x64];  // +100
};
static_assert(offsetof(PipGauge, header) == 0);
static_assert(offsetof(PipGauge, textures) == 96 && sizeof(PipGauge) == sizeof(framework::TaskNode));

// Connection bars of a latency in milliseconds: 0 none, 1..70 five, to 251 and more one.
uint32_t LatencyBars(uint32_t milliseconds);

// A row for `record` under the running task, or 0 without a free node.
GuestAddress SpawnSearchResultRow(GuestAddress list, GuestAddress record);  // guest 0x82198388

// The rows of the window at y = 190 + 85 i.
void LayoutSearchResultRows(GuestAddress list);  // guest 0x82198410
void UpdateSearchResultList(GuestAddress list);  // guest 0x82198470
void EndSearchResultList(GuestAddress list);     // guest 0x821987A8
void StartSearchResultList(GuestAddress list);   // guest 0x82198800
// Makes `node` the list of pad `pad` over a copy of the result vector at
// `results` (begin, end, capacity); the node. Departure: takes one argument more
// than the console's: the texture data's byte count, which bounds its loading.
GuestAddress CreateSearchResultList(GuestAddress node, int32_t pad, GuestAddress textureData, GuestAddress results,
                                    uint32_t textureBytes);      // guest 0x82198A10
void DestroySearchResultList(GuestAddress list);                 // guest 0x82198A68
void DeleteSearchResultList(GuestAddress list, uint32_t flags);  // guest 0x82198AC0
GuestAddress CreatePipGauge(GuestAddress node, GuestAddress textures, GuestAddress place,
                            int32_t count);        // guest 0x82198B18
void SetPipGaugeY(GuestAddress gauge, int32_t y);  // guest 0x82198C70
GuestAddress InitSearchResultRow(GuestAddress node, GuestAddress record, GuestAddress textures, int32_t x, int32_t y,
                                 int32_t width, int32_t height);  // guest 0x82198CB0
void StartSearchResultRow(GuestAddress row);                      // guest 0x82198DD8
void UpdateSearchResultRow(GuestAddress row);                     // guest 0x82199260
void EndSearchResultRow(GuestAddress row);                        // guest 0x82199550
void SetRowHighlight(GuestAddress row, uint32_t value);           // guest 0x82199590

}  // namespace game::frontend
