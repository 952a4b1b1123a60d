// The player's saved progress: levels unlocked, best scores, item counts and the next life's due time.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "progress/date_time.hpp"

// Counts by key, enumerated in the order keys were first added: the stored text lists them that way.
template <class K>
class CountMap {
 public:
  using Entry = std::pair<K, int32_t>;

  const int32_t* find(const K& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  bool contains(const K& key) const { return index_.count(key) != 0; }
  // The entry of `key`, made with 0 when absent. Valid until the next entry is made.
  int32_t& GetOrAdd(const K& key) {
    auto [it, added] = index_.try_emplace(key, entries_.size());
    if (added) entries_.emplace_back(key, 0);
    return entries_[it->second].second;
  }
  // False, and nothing changes, when the key is already there.
  bool TryAdd(const K& key, int32_t value) {
    auto [it, added] = index_.try_emplace(key, entries_.size());
    if (added) entries_.emplace_back(key, value);
    return added;
  }
  void clear() {
    entries_.clear();
    index_.clear();
  }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  typename std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  typename std::vector<Entry>::const_iterator end() const { return entries_.end(); }
  friend bool operator==(const CountMap& a, const CountMap& b) { return a.entries_ == b.entries_; }

 private:
  std::vector<Entry> entries_;
  std::map<K, size_t, std::less<>> index_;
};

class UserProfile {
 public:
  // What `profile[key]` gives on a profile that may change: reading it never makes an entry, writing
  // makes one. Counts wrap like the 32-bit integers they are; nobody clamps them here.
  class Item {
   public:
    operator int32_t() const { return profile_.GetItem(key_); }
    Item& operator=(int32_t value) {
      profile_.SetItem(key_, value);
      return *this;
    }
    Item& operator=(const Item& other) { return *this = static_cast<int32_t>(other); }
    Item& operator+=(int32_t by) { return *this = static_cast<int32_t>(int64_t{*this} + by); }
    Item& operator-=(int32_t by) { return *this = static_cast<int32_t>(int64_t{*this} - by); }
    Item(const Item&) = default;

   private:
    friend class UserProfile;
    Item(UserProfile& profile, std::string key) : profile_(profile), key_(std::move(key)) {}
    UserProfile& profile_;
    std::string key_;
  };

  DateTime lastSave;
  std::string name;
  int32_t current_level = 1;
  DateTime next_live_time;
  CountMap<std::string> inventory;
  CountMap<int32_t> score;
  std::string img;

  Item operator[](const std::string& key) { return Item(*this, key); }
  int32_t operator[](const std::string& key) const { return GetItem(key); }
  // The count under `key`, 0 when absent.
  int32_t GetItem(const std::string& key) const;
  void SetItem(const std::string& key, int32_t value) { inventory.GetOrAdd(key) = value; }

  int32_t GetScore(int32_t level_number) const;
  // A best score never goes down.
  void SetScore(int32_t level_number, int32_t value);

  // Level 1 or less and nothing in the inventory above 0.
  bool IsEmpty() const;
  std::string ToString() const;
};
