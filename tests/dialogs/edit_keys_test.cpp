// The keys of the input controls: which steer, and what LastKey keeps.
#include <gtest/gtest.h>

#include "tests/dialogs/dialog_test_support.h"
#include "dialogs/edit_keys.h"

using namespace dialog_test;

namespace {

TEST(ReadEditKey, SteeringAndLastKey) {
    struct Read {
        uint8_t code;
        bool steering;
        uint8_t lastKey;
    };
    // Static, because the member function of a local struct cannot use the automatic variables
    // around it.
    static Read reads[4];
    struct Program {
        static int Main(int, char**) {
            StartProgram();
            for (auto& r : reads) {
                ReadEditKey(r.code, r.steering);
                r.lastKey = LastKey;
            }
            return 0;
        }
    };
    memory::Reset();
    memory::Text("a");
    memory::Extended(72);
    memory::Escape();
    memory::Enter();
    memory::Run(Program::Main);
    EXPECT_EQ(reads[0].code, 'a');
    EXPECT_FALSE(reads[0].steering);
    EXPECT_EQ(reads[0].lastKey, 0);
    // Code 72 is also the letter H, so the steering flag is what tells the extended key from a
    // typed character. LastKey takes the code of a steering key and is 0 after the others, which
    // is why Enter's 13 shows up in code alone.
    EXPECT_EQ(reads[1].code, 72);
    EXPECT_TRUE(reads[1].steering);
    EXPECT_EQ(reads[1].lastKey, 72);
    EXPECT_EQ(reads[2].code, 27);
    EXPECT_TRUE(reads[2].steering);
    EXPECT_EQ(reads[2].lastKey, 27);
    EXPECT_EQ(reads[3].code, 13);
    EXPECT_FALSE(reads[3].steering);
    EXPECT_EQ(reads[3].lastKey, 0);  // cleared before the read
}

}  // namespace
