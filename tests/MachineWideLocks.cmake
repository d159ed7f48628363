# SPDX-License-Identifier: GPL-3.0-or-later
# Read by CTest once it knows the tests of every test executable (the names are in
# <executable>_TESTS; velmora_test_executables lists the executables).
#
# A program that allows only one instance of itself holds a lock of the whole machine while it
# runs: the framework's "juceAppLock_" and the program's name, a file under /var/tmp. A second
# start hands its command line over and ends, so two tests that start such a program at the same
# time end one another's. Every suite with a test that starts one (through
# Support/OneInstanceProgram.h) is listed here with the program's application name: CTest runs
# the tests holding the same lock one at a time (RESOURCE_LOCK) and names the locks to each test
# in VELMORA_TEST_LOCKS; a test that starts such a program in a suite not listed here fails.
#
# The installer allows one instance ("Velmora 2.5 Installer"). The desktop program allows
# several and takes no such lock; its tests need no entry.
set(velmora_machine_wide_locks
    # "<suite>=<application name>"
    "InstallerProgram=Velmora 2.5 Installer")

foreach(executable IN LISTS velmora_test_executables)
    foreach(test IN LISTS ${executable}_TESTS)
        set(locks)

        foreach(entry IN LISTS velmora_machine_wide_locks)
            string(FIND "${entry}" "=" at)
            string(SUBSTRING "${entry}" 0 ${at} suite)
            math(EXPR at "${at} + 1")
            string(SUBSTRING "${entry}" ${at} -1 program)

            if(test MATCHES "^${suite}\\.")
                list(APPEND locks "juceAppLock_${program}")
            endif()
        endforeach()

        if(locks)
            list(JOIN locks "," named)
            set_tests_properties("${test}" PROPERTIES RESOURCE_LOCK "${locks}" ENVIRONMENT "VELMORA_TEST_LOCKS=${named}")
        endif()
    endforeach()
endforeach()
