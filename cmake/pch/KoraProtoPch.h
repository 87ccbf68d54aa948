// The network library and the local service: the protobuf runtime and the
// POCO networking headers under every generated schema and connection.
#pragma once

#include "KoraStdPch.h"

#include <google/protobuf/message.h>
#include <google/protobuf/repeated_field.h>

#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
