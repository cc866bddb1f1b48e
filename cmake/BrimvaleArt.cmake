# Art pipeline: SVG sources rendered into the picture files of every layout.
#
#   brimvale_art(SVG <file.svg> NAME <NAME.BPF>
#                [KIND PNG|BMP]
#                [GRID <cols> <rows>]
#                [FULLSCREEN [ANCHOR CENTER|TOP]]
#                [MATTE <#rrggbb>] [KEY <#rrggbb>]
#                [OUTPUTS <var>])
#
# SVG    The source, drawn for the 800-wide design: the root element's width
#        and height are design units and fix the picture's size. Each layout
#        renders it at its scale (FORM.A 1.0, FORM.B 1.28, FORM.C 1.5,
#        FORM.D 1.6) to round(width x scale) x round(height x scale) pixels,
#        halves to even, as the screens round their own positions; so a
#        530x398 source is 530x398, 678x509, 795x597 and 848x637 pixels.
#        Any SVG 1.1 that rsvg-convert renders may be used; text should use
#        font-family "Liberation Sans".
# NAME   The file name exactly as the screens load it. The picture file is
#        written as ${BRIMVALE_PROGRAM_DIR}/FORM.<L>/<NAME> by bpfpack, whose
#        keystream depends on that name, so it is packed under its final name.
# KIND   PNG (default; keeps the alpha channel) or BMP (24-bit, no alpha).
# GRID   A strip: the SVG holds cols x rows equal cells side by side and
#        stacked; every cell is rounded on its own, so the picture divides
#        evenly by the grid at every scale.
# FULLSCREEN  A background the screens centre on the monitor. The monitor is
#        often larger than the layout (a 1280x960 monitor gets the 1200x900
#        layout, a 1920x1200 one the 1280x1024 layout), so the picture is too:
#        BRIMVALE_FULLSCREEN_SIZES gives its size per layout, and what lies
#        past the layout is plain scene that the monitor's edges show instead
#        of black. The SVG's user space puts the design area at x 0..800,
#        y 0..600 (0..640 on the 1280x1024 layout); its viewBox is the canvas
#        around it, reaching far enough on every side for every layout (the
#        screens' SVGs use "-240 -100 1280 800"). The picture is centred on
#        design x 400 and on design y 300 (ANCHOR CENTER, the default: screens
#        placed from the screen's middle) or on the middle of the layout's own
#        height (ANCHOR TOP: screens placed from the layout's top), so the
#        design area stays exactly where the screens place their controls.
# MATTE  BMP only: colour that transparent edges are blended into (white).
# KEY    BMP only: colour given to transparent pixels; the bottom-left pixel
#        must be transparent, since it is the picture's transparent colour.
# OUTPUTS  Variable that receives the generated files, for callers that want
#        their own target; every picture is also built by `brimvale_art_all`
#        (part of ALL).
#
# Dense monitors: the program scales a monitor of 2560x1440 and more by a
# factor f from a short list, which always leaves the 1280x1024 layout; so
# every picture of FORM.D is also rendered f times denser, under the same
# name, into FORM.D@<f>/ (BRIMVALE_DENSE_FACTORS and _FOLDERS, from the
# layout table the program reads too).
#
# The rendered PNG/BMP of each layout is kept in ${CMAKE_BINARY_DIR}/art/FORM.<L>/
# for looking at (tools/artrender/contact-sheets.sh). Without the picture-file
# writer bpfpack, only those are made.
include_guard(GLOBAL)

# The layouts, their full-screen sizes and the dense factors come from the
# one layout table (src/shell/layouts.txt). Full-screen pictures per layout
# are large enough for the common monitors that get the layout: 800x600 up
# to 1280 wide and 768 high (1024x600, 1280x720, 1024x767); 1024x768 up to
# 1536x960 (1152x864, 1280x800, 1366x768, 1200x899); 1200x900 up to
# 1800x1024 (1280x960, 1600x900, 1280x1000); 1280x1024 up to 1920x1200
# (1600x1200, 1920x1080, 1920x1200).
include(${CMAKE_CURRENT_LIST_DIR}/BrimvaleLayouts.cmake)

if(NOT TARGET brimvale_art_all)
  add_custom_target(brimvale_art_all ALL)
endif()

function(brimvale_art)
  cmake_parse_arguments(A "FULLSCREEN" "SVG;NAME;KIND;ANCHOR;MATTE;KEY;OUTPUTS" "GRID" ${ARGN})
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "brimvale_art: unknown arguments ${A_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT A_SVG OR NOT A_NAME)
    message(FATAL_ERROR "brimvale_art: SVG and NAME are required")
  endif()
  get_filename_component(_svg "${A_SVG}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT EXISTS "${_svg}")
    message(FATAL_ERROR "brimvale_art: ${_svg} does not exist")
  endif()
  if(NOT A_KIND)
    set(A_KIND PNG)
  endif()
  if(A_KIND STREQUAL "PNG")
    set(_ext png)
    if(A_MATTE OR A_KEY)
      message(FATAL_ERROR "brimvale_art(${A_NAME}): MATTE and KEY are for the BMP kind")
    endif()
  elseif(A_KIND STREQUAL "BMP")
    set(_ext bmp)
  else()
    message(FATAL_ERROR "brimvale_art(${A_NAME}): KIND is PNG or BMP")
  endif()

  set(_extra)
  if(A_GRID)
    list(LENGTH A_GRID _n)
    if(NOT _n EQUAL 2)
      message(FATAL_ERROR "brimvale_art(${A_NAME}): GRID takes <cols> <rows>")
    endif()
    list(APPEND _extra --grid ${A_GRID})
  endif()
  if(A_FULLSCREEN AND A_GRID)
    message(FATAL_ERROR "brimvale_art(${A_NAME}): a full-screen picture has no grid")
  endif()
  if(A_ANCHOR AND NOT A_FULLSCREEN)
    message(FATAL_ERROR "brimvale_art(${A_NAME}): ANCHOR is for FULLSCREEN pictures")
  endif()
  if(A_MATTE)
    list(APPEND _extra --matte "${A_MATTE}")
  endif()
  if(A_KEY)
    list(APPEND _extra --key "${A_KEY}")
  endif()

  get_filename_component(_stem "${A_NAME}" NAME_WE)
  # One render per layout, then the largest again at each dense factor.
  list(LENGTH BRIMVALE_LAYOUT_LETTERS _nl)
  math(EXPR _largest "${_nl} - 1")
  set(_variants)
  foreach(_i RANGE ${_largest})
    list(APPEND _variants ${_i})
  endforeach()
  list(LENGTH BRIMVALE_DENSE_FACTORS _nd)
  if(_nd GREATER 0)
    math(EXPR _last "${_nd} - 1")
    foreach(_k RANGE ${_last})
      list(APPEND _variants "${_largest}:${_k}")
    endforeach()
  endif()
  set(_outputs)
  foreach(_v IN LISTS _variants)
    string(REPLACE ":" ";" _vk "${_v}")
    list(GET _vk 0 _i)
    list(GET BRIMVALE_LAYOUT_LETTERS ${_i} _l)
    list(GET BRIMVALE_LAYOUT_SCALES ${_i} _s)
    list(GET BRIMVALE_LAYOUT_HEIGHTS ${_i} _h)
    list(GET BRIMVALE_FULLSCREEN_SIZES ${_i} _fs)
    list(GET BRIMVALE_LAYOUT_WIDTHS ${_i} _w)
    set(_folder "FORM.${_l}")
    set(_geometry --scale ${_s})
    list(LENGTH _vk _vn)
    if(_vn EQUAL 2)
      list(GET _vk 1 _k)
      list(GET BRIMVALE_DENSE_FACTORS ${_k} _density)
      list(GET BRIMVALE_DENSE_FOLDERS ${_k} _folder)
      list(APPEND _geometry --density ${_density})
    endif()
    if(A_FULLSCREEN)
      if(A_ANCHOR STREQUAL "TOP")
        set(_anchor top)
      elseif(NOT A_ANCHOR OR A_ANCHOR STREQUAL "CENTER")
        set(_anchor center)
      else()
        message(FATAL_ERROR "brimvale_art(${A_NAME}): ANCHOR is CENTER or TOP")
      endif()
      list(APPEND _geometry --page-size ${_fs} --layout-size ${_w}x${_h} --anchor ${_anchor})
    endif()
    set(_render_dir "${CMAKE_BINARY_DIR}/art/${_folder}")
    set(_rendered "${_render_dir}/${_stem}.${_ext}")
    set(_commands
      COMMAND ${CMAKE_COMMAND} -E make_directory "${_render_dir}"
      COMMAND artrender --rsvg "${BRIMVALE_RSVG_CONVERT}" --svg "${_svg}" --out "${_rendered}" ${_geometry} ${_extra})
    set(_produced "${_rendered}")
    set(_depends "${_svg}" artrender)
    if(TARGET bpfpack)
      set(_packed "${BRIMVALE_PROGRAM_DIR}/${_folder}/${A_NAME}")
      list(APPEND _commands
        COMMAND ${CMAKE_COMMAND} -E make_directory "${BRIMVALE_PROGRAM_DIR}/${_folder}"
        COMMAND $<TARGET_FILE:bpfpack> pack "${_rendered}" "${_packed}")
      list(APPEND _produced "${_packed}")
      list(APPEND _depends bpfpack)
    endif()
    add_custom_command(OUTPUT ${_produced} ${_commands}
      DEPENDS ${_depends}
      COMMENT "Art ${A_NAME} for ${_folder}"
      VERBATIM)
    list(APPEND _outputs ${_produced})
  endforeach()

  set_property(DIRECTORY APPEND PROPERTY BRIMVALE_ART_OUTPUTS ${_outputs})
  get_property(_scheduled DIRECTORY PROPERTY BRIMVALE_ART_SCHEDULED)
  if(NOT _scheduled)
    set_property(DIRECTORY PROPERTY BRIMVALE_ART_SCHEDULED TRUE)
    cmake_language(DEFER CALL _brimvale_art_flush)
  endif()
  if(A_OUTPUTS)
    set(${A_OUTPUTS} ${_outputs} PARENT_SCOPE)
  endif()
endfunction()

# Custom commands need a target in their own directory: one per directory
# that calls brimvale_art, made once the directory has listed its pictures.
function(_brimvale_art_flush)
  get_property(_outputs DIRECTORY PROPERTY BRIMVALE_ART_OUTPUTS)
  file(RELATIVE_PATH _rel "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(MAKE_C_IDENTIFIER "art_${_rel}" _tgt)
  add_custom_target(${_tgt} DEPENDS ${_outputs})
  add_dependencies(brimvale_art_all ${_tgt})
endfunction()
