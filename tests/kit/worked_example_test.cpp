// The worked example of docs/architecture.md, kept compiling and passing.
#include "support/guest_fixture.h"

namespace example {
using namespace guest;

struct Counter {
    be<uint32_t> vtable;
    be<int32_t> value;
    GuestPtr<Counter> next;
};
static_assert(sizeof(Counter) == 12);
static_assert(offsetof(Counter, next) == 8);

int32_t CounterAdd(GuestPtr<Counter> self, int32_t amount) {
    self->value = self->value + amount;
    return self->value;
}
GUEST_ROUTINE(CounterAdd);

int32_t AddToAll(GuestPtr<Counter> first, int32_t amount) {
    int32_t last = 0;
    for (GuestPtr<Counter> c = first; c; c = c->next) last = CallVirtual<int32_t>(c.Address(), 0, amount);
    return last;
}
GUEST_ROUTINE(AddToAll);

class CounterTest : public guest::testing::GuestTest {};

TEST_F(CounterTest, AddsThroughTheVirtualTable) {
    GuestAddress vtable = PlaceVtable({GUEST_ADDRESS_OF(CounterAdd)});
    GuestPtr<Counter> a(PlaceObject(vtable, 8)), b(PlaceObject(vtable, 8));
    a->next = b;
    b->value = 10;
    EXPECT_EQ(CallGuest<int32_t>(GUEST_ADDRESS_OF(AddToAll), a, 3), 13);
    EXPECT_EQ(Load32(a.Address() + 4), 3u);
}

}  // namespace example
