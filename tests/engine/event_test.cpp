// Multicast events: order, identity removal, replace, and changes made while invoking.
#include "engine/core/event.h"

#include <gtest/gtest.h>

#include <string>

using engine::Event;

namespace {

// Writes its id and the value it got, so one string shows both the order of the calls and their
// argument.
struct Listener {
    std::string* out;
    char id;
    void onValue(int v) { *out += std::string(1, id) + std::to_string(v); }
    void other(int) { *out += "?"; }
};

TEST(EventTest, InvokesInSubscriptionOrderAndRemovesByObjectAndMethod) {
    std::string out;
    Listener a{&out, 'a'}, b{&out, 'b'};
    Event<int> e;
    EXPECT_TRUE(e.empty());
    e.add(&a, &Listener::onValue);
    e.add(&b, &Listener::onValue);
    // A lambda has no object and method to be named by, so the removals below leave it in place.
    e.add([&](int v) { out += "f" + std::to_string(v); });
    e.invoke(1);
    EXPECT_EQ(out, "a1b1f1");
    e.remove(&a, &Listener::other);  // same object, other method: nothing removed
    e.remove(&b, &Listener::onValue);
    out.clear();
    e(2);
    EXPECT_EQ(out, "a2f2");
    // Replaces the whole list: a and the lambda are gone too.
    e.set(&b, &Listener::onValue);
    out.clear();
    e(3);
    EXPECT_EQ(out, "b3");
    e.clear();
    EXPECT_TRUE(e.empty());
}

TEST(EventTest, HandlersChangingTheListApplyFromTheNextInvocation) {
    std::string out;
    Event<> e;
    // It still uses its captures after clear() has emptied the list, so the running invocation
    // must keep the handler alive until it returns.
    e.add([&] {
        out += "1";
        e.clear();
        e.add([&] { out += "N"; });
    });
    e.add([&] { out += "2"; });
    e.invoke();
    EXPECT_EQ(out, "12") << "the snapshot ran to its end";
    e.invoke();
    EXPECT_EQ(out, "12N");
}

}  // namespace
