// The global nothrow operator new and operator delete of entry/GlobalNew.cpp, which this
// program links with the rest of the entry library: blocks of the C library's heap, and a
// null pointer, not an exception, when the heap cannot give one.
#include <malloc.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <new>

namespace {

TEST(GlobalNewTest, GivesAHeapBlockOfTheSizeAskedFor) {
    for (std::size_t size : {std::size_t{1}, std::size_t{16}, std::size_t{4096}}) {
        void* pBlock = operator new (size, std::nothrow_t{});
        ASSERT_NE(pBlock, nullptr) << size;
        // Only a block of the C library's heap has a size there.
        EXPECT_EQ(_msize(pBlock), size);
        operator delete(pBlock);
    }
}

TEST(GlobalNewTest, ZeroBytesStillGiveABlockOfItsOwn) {
    void* pFirst = operator new (0, std::nothrow_t{});
    void* pSecond = operator new (0, std::nothrow_t{});
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_NE(pFirst, pSecond);
    operator delete(pFirst);
    operator delete(pSecond);
}

TEST(GlobalNewTest, AnImpossibleSizeGivesNull) {
    for (std::size_t size : {SIZE_MAX, SIZE_MAX / 2}) {
        EXPECT_EQ(operator new (size, std::nothrow_t{}), nullptr) << size;
    }
}

}  // namespace
