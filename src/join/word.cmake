# The Word route: the document engine behind the word-processor interface, the procedures that drive it, the
# windowless job for the command line and the in-process clipboard. Plain C++, no widgets. The marker test
# (IsWordHtml) is built into tarvello_pipeline, which therefore comes along.
add_library(tarvello_word STATIC
    document_engine.cpp
    document_engine_factory.cpp
    engine_document.cpp
    saved_document_cache.cpp
    word_join.cpp
    word_procedures.cpp
)
target_link_libraries(tarvello_word PUBLIC tarvello_pipeline tarvello_join tarvello_core PRIVATE tarvello_warnings)
