/*
 * Each add issues the next index before storing, so indices stay dense from 0 and Clear can walk
 * them; child adds also list the index in the folder and roll the child's size into it.
 */
#include "store.h"

long ItemStore::Add(Item* item) {
    const long index = IssueIndex();
    Put(index, item);
    return index;
}

long ItemStore::AddChild(Item& folder, Item* child) {
    const long index = IssueIndex();
    LinkChild(folder, index);
    Put(index, child);
    RollUp(folder, child->size);
    return index;
}

long ItemStore::AddChildAt(Item& folder, Item* child, std::size_t position) {
    const long index = IssueIndex();
    folder.children.Insert(static_cast<int>(index), position);
    Put(index, child);
    RollUp(folder, child->size);
    return index;
}

Item* ItemStore::Find(long index) const {
    const auto found = m_Items.find(index);
    return found == m_Items.end() ? nullptr : found->second;
}

void ItemStore::Clear() {
    // Find returns null for absent indices, and deleting null does nothing.
    for (long i = 0; i < m_Count; ++i) delete Find(i);
    m_Items.clear();
    m_Count = 0;
}

void LinkChild(Item& folder, long index) { folder.children.Add(static_cast<int>(index)); }

void RollUp(Item& folder, std::uint64_t size) { folder.size += size; }
