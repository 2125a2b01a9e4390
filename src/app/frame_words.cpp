/*
 * Each protocol's describer yields no value for a frame it does not know, so the chain falls
 * through to the next.
 */
#include "app/frame_words.h"

#include "gateway/frame_words.h"
#include "hart/frame_words.h"
#include "modbus/frame_words.h"

std::string DescribeFrame(std::string_view frame) {
  // The order decides between protocols: a frame the gateway describer knows never reaches MODBUS
  // or HART.
  if (auto words = kv::gw::DescribeFrame(frame)) return *words;
  if (auto words = kv::modbus::DescribeFrame(frame)) return *words;
  if (auto words = kv::hart::DescribeFrame(frame)) return *words;
  return "unrecognised frame";
}
