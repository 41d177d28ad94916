# Copyright (C) 2026 Veltrane <https://tarvello.app/>
# SPDX-License-Identifier: GPL-3.0-or-later

# Copies what ships beside the program (skin, pointers, samples, splash pictures) from SOURCE to DESTINATION.
foreach(item x Samples Splash HAND-M.CUR drag.ico)
    if(IS_DIRECTORY "${SOURCE}/${item}")
        file(COPY "${SOURCE}/${item}" DESTINATION "${DESTINATION}")
    elseif(EXISTS "${SOURCE}/${item}")
        file(COPY "${SOURCE}/${item}" DESTINATION "${DESTINATION}")
    endif()
endforeach()
