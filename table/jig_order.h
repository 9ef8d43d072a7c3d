// The drawing order of the pieces: {group, index} pairs sorted by group.
//
// The order is defined by an exchange sort over the pairs {group of piece k, k}
// in index order: for i = 0..n-2 and j = i+1..n-1, entries i and j swap when
// entry j's group comes before entry i's (smaller when ascending, larger when
// descending). That sort is not stable, and gathering relies on the order it
// leaves within a group, so the order here is exactly that one.
//
// It is computed in O(n log n) instead of the sort's O(n^2): the members of
// one group leave the exchange sort in the order of a queue that takes them in
// index order and turns by one place for every piece of an earlier group (in
// the sort's direction) that lies, in index order, after the first member
// (see jig_order.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "builder/pieces.h"

// The pairs {groups[k], k} for k = 0..n-1 in the order the exchange sort
// leaves them. out is resized to n.
void exchangeSortOrder(const int32_t *groups, int32_t n, bool bDescending, std::vector<TJigOrder> &out);

// The same sort done literally, quadratic: the reference for tests.
void exchangeSortOrderReference(const int32_t *groups, int32_t n, bool bDescending, std::vector<TJigOrder> &out);

// Keeps the ascending order of the piece table's groups and recomputes it only
// when a group changed: sort() compares the groups with the ones of the last
// computation (one pass over the records) and copies the kept order back when
// they are equal. It owns its working buffers, so no operation allocates.
class TJigOrderCache {
public:
    // arJigOrder := the order of the first n pieces' groups (ascending, or
    // descending with bDescending), resized to n.
    void sort(int32_t n, bool bDescending);
    // Forgets the kept order (the next sort recomputes).
    void invalidate() { p_bValid = false; }

private:
    bool p_bValid = false;
    std::vector<int32_t> p_Groups;       // the groups the kept order was made from
    std::vector<TJigOrder> p_Ascending;  // the kept ascending order
    std::vector<int32_t> p_Scratch;      // groups of the current call
};

extern TJigOrderCache rJigOrderCache;
