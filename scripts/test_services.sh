# Throwaway services for the tests, sourced by ./test. Each one lives in build/test-services and
# is stopped when the tests end.
TEST_SERVICES_DIR="$PWD/build/test-services"
TEST_SERVICES_SCRIPTS="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

start_test_services() {
  mkdir -p "$TEST_SERVICES_DIR"
  local state="$TEST_SERVICES_DIR/mariadb.env"
  "$TEST_SERVICES_SCRIPTS/mariadb-test-server.sh" stop "$state"
  "$TEST_SERVICES_SCRIPTS/mariadb-test-server.sh" start "$state"
  # shellcheck disable=SC1090
  source "$state"
  export MOLV_TEST_MYSQL_URL MOLV_TEST_MYSQL_SOCKET
}

stop_test_services() {
  "$TEST_SERVICES_SCRIPTS/mariadb-test-server.sh" stop "$TEST_SERVICES_DIR/mariadb.env"
}
