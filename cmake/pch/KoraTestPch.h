// Test programs without Qt: GoogleTest and the protobuf runtime that the
// network library's tests read through the generated schemas.
#pragma once

#include "KoraStdPch.h"

#include <google/protobuf/message.h>
#include <google/protobuf/repeated_field.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
